/*
 * Checks the speed-test arithmetic, a single download measurement, whole runs of the worker and
 * the window state against a canned HTTP client. Services puts the fake client, three server roots
 * and two clocks into a SpeedTestServices. SpeedRun feeds every show the worker emits into a
 * SpeedTestView between start and finish, and records progress values and statuses in order. The
 * monotonic clock advances 0.8 s per reading, so the expected values assume each timed step spans
 * one tick: a speed is bytes × 8 / 0.8 / 1,000,000 and a ping is 800 ms. OnePostRefused wraps the
 * canned client to turn one chosen POST into an HTTP 413.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tools/speed_test.h"
#include "fakes/canned_http_client.h"

namespace tovrin::extra_tools {
namespace {

using testing::CannedHttpClient;

TEST(SpeedArithmetic, MegabitsPingAndTexts) {
    // 1,000,000 bytes in 0.5 s is 8,000,000 bits / 0.5 / 1,000,000 = 16 Mbit/s; the next two lines
    // show 0 s and 0.0004 s both giving 8000, the result for 0.001 s.
    EXPECT_DOUBLE_EQ(megabits_per_second(1000000, 0.5), 16.0);
    EXPECT_DOUBLE_EQ(megabits_per_second(1000000, 0), 8000.0);       // elapsed floor of 1 ms
    EXPECT_DOUBLE_EQ(megabits_per_second(1000000, 0.0004), 8000.0);
    // After the first sample is dropped, the rest are taken at the upper middle once sorted: 12,
    // 15, 18, 30 gives 18, not 16.5 or the mean, and 60, 70, 80, 90 gives 80.
    EXPECT_DOUBLE_EQ(ping_of_samples({40, 12, 15, 18, 30}), 18.0);  // the first one discarded
    EXPECT_DOUBLE_EQ(ping_of_samples({5, 90, 80, 70, 60}), 80.0);
    // Ties round to the even value: 18.5 gives 18 and 19.5 gives 20. Speeds keep one decimal the
    // same way, so 12.25 gives 12.2.
    EXPECT_EQ(ping_text(18.4), "18 ms");
    EXPECT_EQ(ping_text(18.5), "18 ms");
    EXPECT_EQ(ping_text(19.5), "20 ms");
    EXPECT_EQ(speed_text(12.25), "12.2 Mbit/s");
    EXPECT_EQ(speed_text(8000), "8000.0 Mbit/s");
    // The cache breaker is joined with & when the URL ends in ? or already has a query, and with ?
    // when it has none.
    EXPECT_EQ(with_cache_breaker("https://g.test/generate_204?", 17), "https://g.test/generate_204?&nocache=17");
    EXPECT_EQ(with_cache_breaker("https://c.test/__down?bytes=0", 17), "https://c.test/__down?bytes=0&nocache=17");
    EXPECT_EQ(with_cache_breaker("https://o.test/files/10Mb.dat", 17), "https://o.test/files/10Mb.dat?nocache=17");
}

// A clock that moves a fixed step at every reading.
std::function<double()> stepping_clock(double step_s) {
    // The time lives in a shared_ptr, so every copy of the returned function advances the same
    // counter. The first reading is already one step, not zero.
    auto t = std::make_shared<double>(0);
    return [t, step_s] { return *t += step_s; };
}

// The test keeps the typed CannedHttpClient pointer so it can queue answers and read the recorded
// requests, while the services see it as their client.
struct Services {
    Services() {
        s.http = http;
        s.settings.cloudflare = "https://c.test";
        s.settings.google = "https://g.test";
        s.settings.ovh = "https://o.test";
        // Each reading is 0.8 s after the previous one, so a measurement bracketed by two readings
        // sees 0.8 s elapsed.
        s.monotonic_s = stepping_clock(0.8);
        // Wall nanoseconds start at 1001 and grow by one per call, so no two readings match.
        s.wall_ns = [n = std::make_shared<long long>(1000)] { return ++*n; };
    }
    std::shared_ptr<CannedHttpClient> http = std::make_shared<CannedHttpClient>();
    SpeedTestServices s;
};

// Only 600,000 of the 1,000,000 expected bytes arrive, which clears the 500,000 floor, and the
// speed is counted on the expected size: 8,000,000 / 0.8 / 1,000,000 = 10.
TEST(SpeedDownload, HalfTheSizeIsEnoughAndTheExpectedSizeCounts) {
    Services t;
    t.http->answer("https://c.test/a", std::string(600000, 'x'));
    t.http->answer("https://c.test/b", std::string(400000, 'x'));
    t.http->answer("https://c.test/c", "", 503);
    // 1,000,000 bytes in 0.8 s, though only 600,000 came.
    EXPECT_DOUBLE_EQ(measure_download(t.s, "https://c.test/a", 1000000, 500000, 1000000, "Cloudflare"), 10.0);
    EXPECT_EQ(t.http->requests.back().max_body_bytes, 1000000u);
    EXPECT_EQ(t.http->requests.back().timeout_ms, 30000);
    // 400,000 bytes fall short of the 500,000 needed, so the call throws, and the message names
    // the server and the byte count received.
    try {
        measure_download(t.s, "https://c.test/b", 1000000, 500000, 1000000, "Cloudflare");
        ADD_FAILURE() << "an answer of 400000 bytes was taken";
    } catch (const SpeedTestError& e) {
        EXPECT_STREQ(e.what(), "réponse Cloudflare incomplète (400000 octets)");
    }
    // Without an expected size the received length counts.
    EXPECT_DOUBLE_EQ(measure_download(t.s, "https://c.test/a", std::nullopt, 500000, 1000000, "OVH"), 6.0);
    // A 503 reply fails even when no size is expected.
    EXPECT_THROW(measure_download(t.s, "https://c.test/c", std::nullopt, 0, 10, "OVH"), SpeedTestError);
}

// Every show the worker made, applied in order to a window state.
struct SpeedRun {
    // The whole run happens synchronously inside the constructor. start puts the view into its
    // running state, each show updates the view and is recorded, and finish applies the returned
    // end, so the view ends as a window would after one run.
    explicit SpeedRun(const SpeedTestServices& s) {
        view.start();
        const SpeedTestFinish end = run_speed_test(s, [this](const SpeedTestShow& show) {
            view.apply(show);
            if (show.progress) progress.push_back(*show.progress);
            if (show.status) statuses.push_back(*show.status);
        });
        view.finish(end);
    }
    SpeedTestView view;
    std::vector<int> progress;
    std::vector<std::string> statuses;
};

// Cloudflare answers everything. Pings of 0.8 s give 800 ms; downloads of 1,000,000 and 5,000,000
// bytes give 10.0 and 50.0 Mbit/s; uploads of 500,000 and 1,500,000 bytes give 5.0 and 15.0, and
// the larger is shown.
TEST(SpeedTestRun, AllOnCloudflare) {
    Services t;
    // Prefix answers match whatever cache-breaker value follows the URL.
    t.http->answer_prefix("https://c.test/__down?bytes=0&nocache=", "");
    t.http->answer_prefix("https://c.test/__down?bytes=1000000&nocache=", std::string(1000000, 'a'));
    t.http->answer_prefix("https://c.test/__down?bytes=5000000&nocache=", std::string(5000000, 'b'));
    t.http->answer("https://c.test/__up", "{}");
    const SpeedRun run(t.s);

    EXPECT_EQ(run.view.ping, "800 ms");
    EXPECT_EQ(run.view.download, "50.0 Mbit/s");  // the larger of 10.0 and 50.0
    EXPECT_EQ(run.view.upload, "15.0 Mbit/s");
    EXPECT_EQ(run.progress, (std::vector<int>{22, 42, 62, 68, 82, 96}));
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Ping mesuré — serveur Cloudflare. Mesure du débit descendant…",
                                                      "Débit descendant mesuré — serveur Cloudflare. Mesure du débit montant…"}));
    EXPECT_EQ(run.view.status, "Test terminé — mesures effectuées via Cloudflare et Cloudflare.");
    // No show carried 100; finish sets it.
    EXPECT_EQ(run.view.progress, 100);
    EXPECT_FALSE(run.view.running);

    const auto& r = t.http->requests;
    // Nine requests: five pings at r[0] to r[4], two downloads at r[5] and r[6], and two uploads
    // at r[7] and r[8].
    ASSERT_EQ(r.size(), 9u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].max_body_bytes, 1u);
        EXPECT_EQ(r[i].timeout_ms, 8000);
    }
    EXPECT_NE(r[0].url, r[1].url);  // a fresh cache breaker each time
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"User-Agent", "Tovrin/1.02"}, {"Accept", "*/*"}, {"Accept-Encoding", "identity"},
        {"Cache-Control", "no-cache, no-store"}, {"Connection", "close"}};
    EXPECT_EQ(r[5].headers, headers);
    for (int i = 7; i < 9; ++i) {
        EXPECT_EQ(r[i].method, "POST");
        EXPECT_EQ(r[i].max_body_bytes, 2048u);
        EXPECT_EQ(r[i].headers.back(), (std::pair<std::string, std::string>{"Content-Type", "application/octet-stream"}));
    }
    EXPECT_EQ(r[7].body.size(), 500000u);
    EXPECT_EQ(r[8].body.size(), 1500000u);
    // The upload body is not a run of zero bytes.
    EXPECT_NE(r[7].body.substr(0, 64), std::string(64, '\0'));
}

// With no Cloudflare answers, the ping falls back to Google's 204 page and the download to the OVH
// file, whose 1,000,000 bytes give 10.0 Mbit/s. The upload is reported as unavailable with the
// refused-connection reason, and only three progress steps are shown.
TEST(SpeedTestRun, CloudflareUnreachableGivesGoogleOvhAndNoUpload) {
    Services t;
    t.http->answer_prefix("https://g.test/generate_204?&nocache=", "", 204);
    t.http->answer("https://o.test/files/10Mb.dat", std::string(1000000, 'o'));
    const SpeedRun run(t.s);
    EXPECT_EQ(run.statuses.front(), "Ping mesuré — serveur Google / OVH. Mesure du débit descendant…");
    EXPECT_EQ(run.statuses.back(), "Débit descendant mesuré — serveur OVH. Mesure du débit montant…");
    EXPECT_EQ(run.progress, (std::vector<int>{22, 62, 68}));
    EXPECT_EQ(run.view.download, "10.0 Mbit/s");
    EXPECT_EQ(run.view.upload, "Indisponible");
    EXPECT_EQ(run.view.status, "Ping et téléchargement terminés via OVH. Envoi indisponible : connexion au serveur impossible (refusée ou injoignable)");
    EXPECT_EQ(run.view.progress, 100);
}

// Answers through the canned client, except that one POST (counting from 1) is refused.
struct OnePostRefused : HttpClient {
    OnePostRefused(std::shared_ptr<CannedHttpClient> canned, int refused) : canned(std::move(canned)), refused(refused) {}
    // The canned client records and answers the request first; then the status is overwritten if
    // this is the refused POST. posts counts only POSTs, from 1, so refused = 2 hits the second
    // upload.
    HttpResponse fetch(const HttpRequest& r) override {
        HttpResponse a = canned->fetch(r);
        if (r.method == "POST" && ++posts == refused) a.status = 413;
        return a;
    }
    // Batched requests pass straight through and are not counted as POSTs.
    std::vector<HttpResponse> fetch_all(const std::vector<HttpRequest>& rs) override { return canned->fetch_all(rs); }
    std::shared_ptr<CannedHttpClient> canned;
    int refused;
    int posts = 0;
};

// The 5,000,000-byte request yields only 400,000 bytes, so the download moves to OVH, whose
// 2,000,000 bytes give 20.0 Mbit/s. The second POST is refused, so the upload keeps the first one
// (500,000 bytes, 5.0 Mbit/s), and progress stops at 82.
TEST(SpeedTestRun, ShortSecondDownloadSwitchesToOvhAndALaterUploadFailureKeepsTheFirst) {
    Services t;
    t.http->answer_prefix("https://c.test/__down?bytes=0&nocache=", "");
    t.http->answer_prefix("https://c.test/__down?bytes=1000000&nocache=", std::string(1000000, 'a'));
    t.http->answer_prefix("https://c.test/__down?bytes=5000000&nocache=", std::string(400000, 'b'));
    t.http->answer("https://o.test/files/10Mb.dat", std::string(2000000, 'o'));
    t.http->answer("https://c.test/__up", "{}");
    // t.http remains the recorder, since the wrapper forwards every request to it.
    t.s.http = std::make_shared<OnePostRefused>(t.http, 2);
    const SpeedRun run(t.s);
    EXPECT_EQ(run.progress, (std::vector<int>{22, 42, 62, 68, 82}));
    EXPECT_EQ(run.view.download, "20.0 Mbit/s");  // OVH's 2,000,000 bytes replace the first sample
    EXPECT_EQ(run.view.upload, "5.0 Mbit/s");
    EXPECT_EQ(run.view.status, "Test terminé — mesures effectuées via OVH et Cloudflare.");

    // The first upload refused: no second one is tried.
    t.s.http = std::make_shared<OnePostRefused>(t.http, 1);
    // The canned client still holds the first run's requests, so only the difference counts this
    // run.
    const std::size_t before = t.http->requests.size();
    const SpeedRun refused(t.s);
    EXPECT_EQ(refused.view.upload, "Indisponible");
    EXPECT_EQ(refused.view.status, "Ping et téléchargement terminés via OVH. Envoi indisponible : le serveur a refusé la demande (HTTP 413)");
    EXPECT_EQ(t.http->requests.size() - before, 9u);  // five pings, two downloads, OVH, one upload
}

// A canned client with no answers fails every request, so no status is shown and the view keeps
// the values start reset.
TEST(SpeedTestRun, NothingReachableInterruptsAndKeepsWhatWasShown) {
    Services t;
    const SpeedRun run(t.s);
    EXPECT_TRUE(run.statuses.empty());
    EXPECT_EQ(run.view.status, "Test interrompu : connexion au serveur impossible (refusée ou injoignable). Vérifiez la connexion puis relancez le test.");
    EXPECT_EQ(run.view.progress, 0);
    EXPECT_EQ(run.view.ping, "— ms");
    EXPECT_FALSE(run.view.running);

    // Ping answered, both downloads refused: the ping stays.
    t.http->answer_prefix("https://c.test/__down?bytes=0&nocache=", "");
    t.http->answer("https://o.test/files/10Mb.dat", "", 404);
    const SpeedRun later(t.s);
    EXPECT_EQ(later.view.ping, "800 ms");
    EXPECT_EQ(later.view.download, "— Mbit/s");
    EXPECT_EQ(later.view.status, "Test interrompu : le serveur a refusé la demande (HTTP 404). Vérifiez la connexion puis relancez le test.");
}

// Shows are applied even while idle. start then clears them, sets progress to 3 and returns true;
// a second start during the run returns false and changes nothing.
TEST(SpeedTestView, StartOnlyWhenIdle) {
    SpeedTestView view;
    EXPECT_EQ(view.status, "Prêt — mesure automatique avec serveur de secours.");
    SpeedTestShow shown;
    shown.ping = "20 ms";
    shown.progress = 22;
    view.apply(shown);
    EXPECT_TRUE(view.start());
    EXPECT_EQ(view.ping, "— ms");
    EXPECT_EQ(view.progress, 3);
    EXPECT_EQ(view.status, "Recherche du serveur de mesure le plus fiable…");
    shown.progress = 42;
    view.apply(shown);
    EXPECT_FALSE(view.start());
    EXPECT_EQ(view.progress, 42);
    // A partial end before any download was shown reads as an interruption.
    view.finish({SpeedTestEnd::partial, 0, "Cloudflare", "timed out"});
    EXPECT_EQ(view.status, "Test interrompu : timed out. Vérifiez la connexion puis relancez le test.");
    // After finish the view is idle again, so start succeeds.
    EXPECT_TRUE(view.start());
}

}  // namespace
}  // namespace tovrin::extra_tools
