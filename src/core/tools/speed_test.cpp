/*
 * Runs the Internet speed test as a chain of timed HTTP requests: ping against Cloudflare with a
 * Google endpoint as fallback, two Cloudflare downloads with one OVH file as fallback, then
 * uploads to Cloudflare. Each measurement builds its request with request_for, times it with the
 * services' clock or the steady clock, and turns a failed answer into SpeedTestError through
 * checked. run_speed_test reports progress through show and folds every outcome into a
 * SpeedTestFinish. SpeedTestView holds what the window displays, and start, apply and finish
 * change it in that order.
 */
#include "core/tools/speed_test.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/app/log.h"
#include "core/ports/http_error_text.h"

namespace tovrin::extra_tools {

namespace {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long system_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Fills size bytes eight at a time from one 64-bit word, low byte first; the bound i + k < size
// stops the last word partway, so 10 bytes use one full word and two bytes of a second.
std::string pseudo_random_bytes(std::size_t size) {
    std::mt19937_64 generator(std::random_device{}());
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = generator();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) out[i + k] = static_cast<char>((word >> (8 * k)) & 0xff);
    }
    return out;
}

// The services' clocks when set, so tests can fix elapsed times and cache-breaker values;
// otherwise the process clocks.
double now_s(const SpeedTestServices& s) { return s.monotonic_s ? s.monotonic_s() : steady_seconds(); }
long long now_ns(const SpeedTestServices& s) { return s.wall_ns ? s.wall_ns() : system_ns(); }

// Identity encoding asks for an uncompressed body, so the byte counts below match what was
// transferred; no-cache and a fresh query value keep a cached answer from being timed.
HttpRequest request_for(const std::string& url, int timeout_ms, std::size_t max_bytes) {
    HttpRequest r;
    r.url = url;
    r.timeout_ms = timeout_ms;
    r.max_body_bytes = max_bytes;
    r.follow_redirects = true;
    r.headers = {{"User-Agent", std::string(SPEED_TEST_USER_AGENT)},
                 {"Accept", "*/*"},
                 {"Accept-Encoding", "identity"},
                 {"Cache-Control", "no-cache, no-store"},
                 {"Connection", "close"}};
    return r;
}

// The answer, or the failure in the window's words (French, as the whole window); the
// client's own text goes to the log.
HttpResponse checked(HttpClient& http, const HttpRequest& request) {
    // Only a response the client calls ok comes back; any other one ends as a SpeedTestError whose
    // text is the French description.
    HttpResponse r = http.fetch(request);
    if (r.ok()) return r;
    // A request that never completed has its raw client error logged; a completed but failed
    // answer goes only into the thrown text.
    if (!r.completed)
        log_line(LogLevel::warning, "speed test", request.method + " " + request.url + ": " + r.error);
    throw SpeedTestError(http_error_text(Language::fr, r));
}

// Leaves every other field unset, so apply changes only the progress bar.
SpeedTestShow progress_to(int value) {
    SpeedTestShow show;
    show.progress = value;
    return show;
}

HttpClient& client(const SpeedTestServices& s) {
    // A missing client throws the same error as a failed request, so run_speed_test tries its
    // fallback and then reports an interruption.
    if (!s.http) throw SpeedTestError("aucun client web");
    return *s.http;
}

}  // namespace

double megabits_per_second(double bytes, double elapsed_s) {
    // For example, 5,000,000 bytes in 0.4 s gives 5e6 × 8 / 0.4 / 1e6 = 100 Mbit/s; an elapsed
    // time of zero or less is raised to 0.001 s, so nothing divides by zero.
    return bytes * 8 / std::max(elapsed_s, SHORTEST_ELAPSED_S) / 1000000;
}

double ping_of_samples(std::vector<double> samples_ms) {
    // Samples {80, 30, 25, 40, 28}: 80 is dropped, {25, 28, 30, 40} is sorted and index 2 gives
    // 30. With two samples only one is left and index min(2, 0) = 0 returns it.
    if (samples_ms.size() < 2) throw SpeedTestError("not enough ping samples");
    samples_ms.erase(samples_ms.begin());
    std::sort(samples_ms.begin(), samples_ms.end());
    return samples_ms[std::min<std::size_t>(2, samples_ms.size() - 1)];
}

std::string with_cache_breaker(const std::string& url, long long now_ns) {
    // "…/generate_204?" already has a "?", so it becomes "…/generate_204?&nocache=N".
    return url + (url.find('?') != std::string::npos ? "&" : "?") + "nocache=" + std::to_string(now_ns);
}

std::string ping_text(double ms) {
    // nearbyint follows the current rounding mode; under the default mode 12.5 becomes "12 ms".
    return std::to_string(static_cast<long long>(std::nearbyint(ms))) + " ms";
}

std::string speed_text(double mbps) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", mbps);
    return std::string(buffer) + " Mbit/s";
}

std::string incomplete_answer(std::string_view label, std::size_t received) {
    return "réponse " + std::string(label) + " incomplète (" + std::to_string(received) + " octets)";
}

// The samples are taken one after another, and one failed request throws and discards the samples
// already taken.
double measure_ping(const SpeedTestServices& s, const std::string& url) {
    HttpClient& http = client(s);
    std::vector<double> samples;
    for (int i = 0; i < PING_SAMPLES; ++i) {
        // A body cap of one byte keeps the timing to the round trip, and each sample gets its own
        // cache-breaker from the wall clock.
        const HttpRequest request = request_for(with_cache_breaker(url, now_ns(s)), s.settings.ping_timeout_ms, 1);
        const double start = now_s(s);
        checked(http, request);
        samples.push_back((now_s(s) - start) * 1000);
    }
    return ping_of_samples(std::move(samples));
}

double measure_download(const SpeedTestServices& s, const std::string& url, std::optional<std::size_t> expected,
                        std::size_t minimum, std::size_t max_bytes, std::string_view label) {
    HttpClient& http = client(s);
    const HttpRequest request = request_for(url, s.settings.transfer_timeout_ms, max_bytes);
    const double start = now_s(s);
    const HttpResponse r = checked(http, request);
    const double elapsed = now_s(s) - start;
    if (r.body.size() < minimum) throw SpeedTestError(incomplete_answer(label, r.body.size()));
    return megabits_per_second(static_cast<double>(expected.value_or(r.body.size())), elapsed);
}

double measure_upload(const SpeedTestServices& s, std::size_t size) {
    HttpClient& http = client(s);
    // The answer is capped at UPLOAD_ANSWER_BYTES. The rate is the size sent over the time until
    // the answer arrives.
    HttpRequest request = request_for(s.settings.cloudflare + "/__up", s.settings.transfer_timeout_ms, UPLOAD_ANSWER_BYTES);
    request.method = "POST";
    request.headers.emplace_back("Content-Type", "application/octet-stream");
    request.body = s.random_bytes ? s.random_bytes(size) : pseudo_random_bytes(size);
    const double start = now_s(s);
    checked(http, request);
    return megabits_per_second(static_cast<double>(size), now_s(s) - start);
}

SpeedTestFinish run_speed_test(const SpeedTestServices& s, const std::function<void(const SpeedTestShow&)>& show) {
    std::string source = "Cloudflare";
    try {
        double ping = 0;
        try {
            // Any failure of the Cloudflare ping switches the endpoint and label; a second failure
            // reaches the outer catch and the test ends interrupted.
            ping = measure_ping(s, s.settings.cloudflare + "/__down?bytes=0");
        } catch (const SpeedTestError&) {
            source = "Google / OVH";
            ping = measure_ping(s, s.settings.google + "/generate_204?");
        }
        // Progress runs 22 after the ping, 42 and 62 after the two downloads (22 + 20 × step), 68
        // before the uploads, then 82 and 96.
        SpeedTestShow pinged = progress_to(22);
        pinged.ping = ping_text(ping);
        pinged.status = "Ping mesuré — serveur " + source + ". Mesure du débit descendant…";
        show(pinged);

        std::vector<double> samples;
        try {
            int step = 0;
            for (const std::size_t size : CLOUDFLARE_DOWNLOAD_SIZES) {
                ++step;
                const std::string url =
                    with_cache_breaker(s.settings.cloudflare + "/__down?bytes=" + std::to_string(size), now_ns(s));
                samples.push_back(measure_download(s, url, size, size / 2, size, "Cloudflare"));
                show(progress_to(22 + 20 * step));
            }
            // The ping may have fallen back to "Google / OVH"; the label is reset so provider
            // names the service that gave the download.
            source = "Cloudflare";
        } catch (const SpeedTestError&) {
            // A failure at either Cloudflare size discards any sample already taken and uses the
            // single OVH download; an OVH failure ends the test interrupted.
            source = "OVH";
            samples = {measure_download(s, s.settings.ovh + "/files/10Mb.dat", std::nullopt, OVH_MINIMUM_BYTES,
                                        OVH_MAX_BYTES, "OVH")};
            show(progress_to(62));
        }
        // samples is never empty here, because each path either adds a sample or throws; the
        // fastest sample is kept.
        const double download = *std::max_element(samples.begin(), samples.end());
        SpeedTestShow downloaded = progress_to(68);
        downloaded.download = speed_text(download);
        downloaded.status = "Débit descendant mesuré — serveur " + source + ". Mesure du débit montant…";
        show(downloaded);

        std::vector<double> uploads;
        std::string upload_error;
        int step = 0;
        for (const std::size_t size : UPLOAD_SIZES) {
            ++step;
            // A failed upload stops the loop but keeps the earlier ones: if the first succeeds and
            // the second fails, the end is complete with the first rate and no error.
            try {
                uploads.push_back(measure_upload(s, size));
            } catch (const SpeedTestError& e) {
                upload_error = e.what();
                break;
            }
            show(progress_to(68 + 14 * step));
        }
        if (uploads.empty()) return {SpeedTestEnd::partial, 0, source, upload_error};
        return {SpeedTestEnd::complete, *std::max_element(uploads.begin(), uploads.end()), source, {}};
    } catch (const std::exception& e) {
        return {SpeedTestEnd::interrupted, 0, source, e.what()};
    }
}

// Resets every field, so a new run never shows values left from the previous one.
bool SpeedTestView::start() {
    if (running) return false;
    running = true;
    ping = std::string(PING_START);
    download = std::string(SPEED_START);
    upload = std::string(SPEED_START);
    progress = 3;
    status = std::string(SPEED_TEST_SEARCHING);
    return true;
}

void SpeedTestView::apply(const SpeedTestShow& show) {
    if (show.ping) ping = *show.ping;
    if (show.download) download = *show.download;
    if (show.upload) upload = *show.upload;
    // Only the fields set in show change; an empty show changes nothing.
    if (show.progress) progress = *show.progress;
    if (show.status) status = *show.status;
}

void SpeedTestView::finish(const SpeedTestFinish& end) {
    if (end.end == SpeedTestEnd::complete) {
        upload = speed_text(end.upload_mbps);
        status = "Test terminé — mesures effectuées via " + end.provider + " et Cloudflare.";
        progress = 100;
    } else if (end.end == SpeedTestEnd::partial && download != SPEED_START) {
        upload = std::string(UPLOAD_UNAVAILABLE);
        status = "Ping et téléchargement terminés via " + end.provider + ". Envoi indisponible : " + end.error;
        progress = 100;
    } else {
        status = "Test interrompu : " + end.error + ". Vérifiez la connexion puis relancez le test.";
        progress = 0;
    }
    running = false;
}

}  // namespace tovrin::extra_tools
