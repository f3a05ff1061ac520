#pragma once
// The Internet speed test: ping, download and upload measured with plain HTTPS requests
// against public measurement services, with fallbacks, on one worker; the window shows the
// steps it reports.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ports/http_client.h"

namespace tovrin::extra_tools {

// Where the services are: settings; the paths and query keys are fixed.
struct SpeedTestSettings {
    std::string cloudflare = "https://speed.cloudflare.com";
    std::string google = "https://www.google.com";
    std::string ovh = "https://proof.ovh.net";
    int ping_timeout_ms = 8000;
    int transfer_timeout_ms = 30000;
};

inline constexpr std::string_view SPEED_TEST_USER_AGENT = "Tovrin/1.02";
inline constexpr int PING_SAMPLES = 5;
inline constexpr std::size_t CLOUDFLARE_DOWNLOAD_SIZES[] = {1000000, 5000000};
inline constexpr std::size_t OVH_MINIMUM_BYTES = 1000000;
// The OVH file is 10 MiB; the read stops a little past it.
inline constexpr std::size_t OVH_MAX_BYTES = std::size_t{12} << 20;
inline constexpr std::size_t UPLOAD_SIZES[] = {500000, 1500000};
inline constexpr std::size_t UPLOAD_ANSWER_BYTES = 2048;
inline constexpr double SHORTEST_ELAPSED_S = 0.001;

inline constexpr std::string_view PING_START = "— ms";
inline constexpr std::string_view SPEED_START = "— Mbit/s";
inline constexpr std::string_view SPEED_TEST_READY = "Prêt — mesure automatique avec serveur de secours.";
inline constexpr std::string_view SPEED_TEST_SEARCHING = "Recherche du serveur de mesure le plus fiable…";
inline constexpr std::string_view UPLOAD_UNAVAILABLE = "Indisponible";

// A measurement that failed, with the failure's own description.
class SpeedTestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Mbit/s of bytes in elapsed_s seconds, elapsed no shorter than SHORTEST_ELAPSED_S.
double megabits_per_second(double bytes, double elapsed_s);
// The ping of five samples in ms: the first dropped, the third smallest of the rest.
double ping_of_samples(std::vector<double> samples_ms);
// "&nocache=N" after an address that has a "?", else "?nocache=N".
std::string with_cache_breaker(const std::string& url, long long now_ns);
// "42 ms", whole milliseconds, halves to even.
std::string ping_text(double ms);
// "93.5 Mbit/s", one decimal.
std::string speed_text(double mbps);
// "réponse {label} incomplète ({received} octets)"
std::string incomplete_answer(std::string_view label, std::size_t received);

// What the measurements run on; the clocks and the random source can be replaced in tests.
struct SpeedTestServices {
    std::shared_ptr<HttpClient> http;
    SpeedTestSettings settings;
    std::function<double()> monotonic_s;      // none: the steady clock
    std::function<long long()> wall_ns;       // none: the system clock
    std::function<std::string(std::size_t)> random_bytes;  // none: a pseudo-random generator
};

// The measurements; each throws SpeedTestError.
double measure_ping(const SpeedTestServices& s, const std::string& url);
double measure_download(const SpeedTestServices& s, const std::string& url, std::optional<std::size_t> expected,
                        std::size_t minimum, std::size_t max_bytes, std::string_view label);
double measure_upload(const SpeedTestServices& s, std::size_t size);

// A change of what the window shows; unset fields stay as they are.
struct SpeedTestShow {
    std::optional<std::string> ping, download, upload;
    std::optional<int> progress;
    std::optional<std::string> status;
};
enum class SpeedTestEnd { complete, partial, interrupted };
struct SpeedTestFinish {
    SpeedTestEnd end = SpeedTestEnd::interrupted;
    double upload_mbps = 0;
    std::string provider;  // the download's service label
    std::string error;
};

// The whole test in the fixed order; every show goes to show (on the worker), the end is
// returned. Never throws.
SpeedTestFinish run_speed_test(const SpeedTestServices& s, const std::function<void(const SpeedTestShow&)>& show);

// The window's state, changed only on the GUI thread.
struct SpeedTestView {
    std::string ping = std::string(PING_START);
    std::string download = std::string(SPEED_START);
    std::string upload = std::string(SPEED_START);
    int progress = 0;
    std::string status = std::string(SPEED_TEST_READY);
    bool running = false;

    // The button: false (nothing changes) while a test runs; else the start state.
    bool start();
    void apply(const SpeedTestShow& show);
    void finish(const SpeedTestFinish& end);
};

}  // namespace tovrin::extra_tools
