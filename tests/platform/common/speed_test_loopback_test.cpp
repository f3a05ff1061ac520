// The whole speed test on the backend's web client against loopback servers playing the
// three services (libcurl on Linux, WinHTTP under Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/log.h"
#include "core/tools/speed_test.h"
#include "fakes/loopback_https_adaptor.h"
#include "platform/platform.h"
#include "helpers/loopback_http_server.h"

namespace tovrin {
namespace {

using extra_tools::SpeedTestEnd;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Reply;
using Clock = std::chrono::steady_clock;

// Builds a reply with only the status and body set, leaving every other Reply field at its
// default.
Reply answer(int status, std::string body = {}) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Only the port is taken from the server; the address is always written as https on 127.0.0.1.
std::string https_of(const LoopbackHttpServer& server) { return "https://127.0.0.1:" + std::to_string(server.port()); }

// Reads the number after "bytes=" and gives 0 when there is none, which is also what the pings ask
// for; for "/__down?bytes=1000000&nocache=1", stoul stops at '&' and gives 1000000.
std::size_t bytes_asked(const std::string& target) {
    const auto at = target.find("bytes=");
    return at == std::string::npos ? 0 : std::stoul(target.substr(at + 6));
}

// Cloudflare's two paths: the size asked for, and uploads taken whole.
Reply cloudflare(const ReceivedRequest& r) {
    // A download returns exactly the size asked for, and an upload answers with the size of the
    // body it received.
    if (r.target.starts_with("/__down?")) return answer(200, std::string(bytes_asked(r.target), 'c'));
    if (r.method == "POST" && r.target == "/__up") return answer(200, "{\"received\":" + std::to_string(r.body.size()) + "}");
    return answer(404);
}

// google_server is declared between the other two, but all three exist before the constructor body
// writes their addresses into settings; the short 3000 ms and 2000 ms time-outs keep the failure
// cases fast.
struct Services {
    Services(LoopbackHttpServer::Handler cf, LoopbackHttpServer::Handler ovh_handler)
        : cloudflare_server(std::move(cf)), ovh_server(std::move(ovh_handler)) {
        s.http = adaptor;
        s.settings.cloudflare = https_of(cloudflare_server);
        s.settings.google = https_of(google_server);
        s.settings.ovh = https_of(ovh_server);
        s.settings.ping_timeout_ms = 3000;
        s.settings.transfer_timeout_ms = 2000;
    }
    // Feeds each progress update to a view as the window would, keeps every status line in order,
    // and stores the finished view for the text checks.
    extra_tools::SpeedTestFinish run() {
        extra_tools::SpeedTestView view;
        view.start();
        const auto end = extra_tools::run_speed_test(s, [&](const extra_tools::SpeedTestShow& show) {
            view.apply(show);
            if (show.status) statuses.push_back(*show.status);
        });
        view.finish(end);
        final_view = view;
        return end;
    }

    LoopbackHttpServer cloudflare_server;
    LoopbackHttpServer google_server{[](const ReceivedRequest& r) {
        return r.target.starts_with("/generate_204?&nocache=") ? answer(204) : answer(404);
    }};
    LoopbackHttpServer ovh_server;
    // The platform client is wrapped once and shared by all three services through s.http.
    std::shared_ptr<testing::LoopbackHttpsAdaptor> adaptor =
        std::make_shared<testing::LoopbackHttpsAdaptor>(std::shared_ptr<HttpClient>(platform::make_http_client()));
    extra_tools::SpeedTestServices s;
    std::vector<std::string> statuses;
    extra_tools::SpeedTestView final_view;
};

Reply ovh_file(const ReceivedRequest& r) {
    // 1200000 bytes on the one file path the test expects to be asked for; any other path gets
    // 404.
    return r.target == "/files/10Mb.dat" ? answer(200, std::string(1200000, 'o')) : answer(404);
}

TEST(SpeedTestLoopback, EveryStepOnCloudflare) {
    Services t(cloudflare, ovh_file);
    const auto end = t.run();
    ASSERT_EQ(end.end, SpeedTestEnd::complete) << end.error;
    EXPECT_EQ(t.final_view.status, "Test terminé — mesures effectuées via Cloudflare et Cloudflare.");
    EXPECT_GT(end.upload_mbps, 0);

    const auto seen = t.cloudflare_server.received();
    // Five pings asking for 0 bytes, downloads of 1000000 and 5000000 bytes, then uploads of
    // 500000 and 1500000 bytes, all to the one server.
    ASSERT_EQ(seen.size(), 9u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(seen[i].target.starts_with("/__down?bytes=0&nocache=")) << seen[i].target;
    EXPECT_TRUE(seen[5].target.starts_with("/__down?bytes=1000000&nocache="));
    EXPECT_TRUE(seen[6].target.starts_with("/__down?bytes=5000000&nocache="));
    EXPECT_EQ(seen[7].body.size(), 500000u);
    EXPECT_EQ(seen[8].body.size(), 1500000u);
    EXPECT_EQ(seen[8].headers.at("content-type"), "application/octet-stream");
    EXPECT_EQ(seen[6].headers.at("user-agent"), "Tovrin/1.02");
    EXPECT_EQ(seen[6].headers.at("cache-control"), "no-cache, no-store");
    EXPECT_EQ(seen[6].headers.at("accept-encoding"), "identity");
    // With Cloudflare answering every step, neither fallback service is contacted.
    EXPECT_TRUE(t.google_server.received().empty());
    EXPECT_TRUE(t.ovh_server.received().empty());
}

TEST(SpeedTestLoopback, CloudflareDownGoesToGoogleAndOvhWithoutUpload) {
    std::string closed_address;
    {
        // The server is destroyed at the end of the block, so the port it held refuses connections
        // by the time the test uses it.
        LoopbackHttpServer gone([](const ReceivedRequest&) { return Reply{}; });
        closed_address = https_of(gone);
    }
    Services t(cloudflare, ovh_file);
    t.s.settings.cloudflare = closed_address;
    const auto end = t.run();
    EXPECT_EQ(end.end, SpeedTestEnd::partial);
    EXPECT_EQ(end.error, "connexion au serveur impossible (refusée ou injoignable)");
    EXPECT_EQ(t.statuses.front(), "Ping mesuré — serveur Google / OVH. Mesure du débit descendant…");
    EXPECT_EQ(t.final_view.upload, "Indisponible");
    EXPECT_EQ(t.final_view.status, "Ping et téléchargement terminés via OVH. Envoi indisponible : " + end.error);
    // Google answers the five pings and OVH the single download, and the upload is not tried
    // elsewhere.
    EXPECT_EQ(t.google_server.received().size(), 5u);
    ASSERT_EQ(t.ovh_server.received().size(), 1u);
    EXPECT_EQ(t.ovh_server.received()[0].target, "/files/10Mb.dat");
}

TEST(SpeedTestLoopback, StalledDownloadEndsAtItsTimeOutAndOvhTakesOver) {
    Services t(
        [](const ReceivedRequest& r) {
            Reply reply = cloudflare(r);
            if (bytes_asked(r.target) > 0) {  // the first pieces, then nothing for long
                reply.chunk = 300000;
                // A 20 s pause between pieces is far past the 2000 ms transfer time-out, so the
                // download is cut off and OVH takes over.
                reply.chunk_delay_ms = 20000;
            }
            return reply;
        },
        ovh_file);
    const auto started = Clock::now();
    const auto end = t.run();
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_EQ(end.end, SpeedTestEnd::complete) << end.error;
    EXPECT_EQ(t.statuses.back(), "Débit descendant mesuré — serveur OVH. Mesure du débit montant…");
    EXPECT_EQ(end.provider, "OVH");
    // One stalled request of 2 s, then the rest at loopback speed.
    EXPECT_GT(took, 1.9);
    EXPECT_LT(took, 10.0);
}

TEST(SpeedTestLoopback, UploadServiceThatHangsUpAndShortOvhFile) {
    Services t(
        [](const ReceivedRequest& r) {
            Reply reply = cloudflare(r);
            if (r.method == "POST") reply.hang_up = true;
            if (bytes_asked(r.target) == 1000000) reply.body.resize(400000);  // too short: OVH instead
            return reply;
        },
        ovh_file);
    const auto end = t.run();
    EXPECT_EQ(end.end, SpeedTestEnd::partial);
    EXPECT_FALSE(end.error.empty());
    EXPECT_EQ(t.final_view.status, "Ping et téléchargement terminés via OVH. Envoi indisponible : " + end.error);
    // One upload tried, none after the failure.
    std::size_t posts = 0;
    // A bool adds as 0 or 1, so this counts the POST requests.
    for (const auto& r : t.cloudflare_server.received()) posts += r.method == "POST";
    EXPECT_EQ(posts, 1u);

    // An OVH file shorter than 1,000,000 bytes interrupts the test.
    Services short_file(cloudflare, [](const ReceivedRequest&) { return answer(200, std::string(999999, 'o')); });
    // The server playing Google answers 404 to every download path, so the download falls to OVH,
    // whose 999999-byte file is one byte short.
    short_file.s.settings.cloudflare = https_of(short_file.google_server);  // answers no download
    const auto interrupted = short_file.run();
    EXPECT_EQ(interrupted.end, SpeedTestEnd::interrupted);
    EXPECT_EQ(short_file.final_view.status,
              "Test interrompu : réponse OVH incomplète (999999 octets). Vérifiez la connexion puis relancez le test.");
}

// write and the test's read of lines take the same mutex, so the two never touch the vector at
// once.
class RecordingSink final : public LogSink {
public:
    void write(LogLevel, std::string_view where, std::string_view what) override {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(where) + ": " + std::string(what));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(SpeedTestLoopback, NoServiceListeningReadsInFrenchAndTheClientsTextGoesToTheLog) {
    std::string closed_address;
    {
        LoopbackHttpServer gone([](const ReceivedRequest&) { return Reply{}; });
        closed_address = https_of(gone);
    }
    auto sink = std::make_shared<RecordingSink>();
    // The sink is removed again before the checks, so later log output does not reach lines.
    install_log_sink(sink);
    Services t(cloudflare, ovh_file);
    // All three services point at the same closed port, so every step fails to connect.
    t.s.settings.cloudflare = t.s.settings.google = t.s.settings.ovh = closed_address;
    const auto end = t.run();
    uninstall_log_sink();
    EXPECT_EQ(end.end, SpeedTestEnd::interrupted);
    EXPECT_EQ(t.final_view.status,
              "Test interrompu : connexion au serveur impossible (refusée ou injoignable). Vérifiez la connexion puis "
              "relancez le test.");
    // The client's own words are kept where a maintainer looks, with the address.
    std::lock_guard lock(sink->mutex);
    ASSERT_FALSE(sink->lines.empty());
    EXPECT_TRUE(sink->lines.front().starts_with("speed test: GET "));
    EXPECT_NE(sink->lines.front().find("127.0.0.1"), std::string::npos) << sink->lines.front();
}

}  // namespace
}  // namespace tovrin
