// The promotion refresh and the update check through the backend's real web client, against
// a server this test starts on 127.0.0.1; the cache folder is looked at after each answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/assistance/promotion.h"
#include "core/assistance/update_check.h"
#include "fakes/loopback_https_adaptor.h"
#include "helpers/loopback_http_server.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Reply;

// The standard eight-byte PNG signature followed by a short body; starts_png checks only those
// first eight bytes.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + "banner";

// Passed to refresh_remote_promotion as its image check; a file shorter than eight bytes leaves
// zero bytes in the rest of head, so it fails the comparison.
bool starts_png(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return head == PNG.substr(0, 8);
}

// Each field's default is a good answer, so a case sets only the part it breaks; the cases fill
// the fields by position in declaration order.
struct Site {
    // What the server answers for the configuration, by case.
    std::string config;
    int config_status = 200;
    int config_delay_ms = 0;
    std::string image = PNG;
    std::string manifest;
};

class PromotionLoopback : public ::testing::Test {
protected:
    // The handler reads site when each request arrives, so a test can change site between
    // refreshes without restarting the server; site is declared before server, so it exists before
    // the server can call the handler.
    PromotionLoopback()
        : server([this](const ReceivedRequest& r) {
              if (r.target == "/promo/config.json")
                  return Reply{site.config_status, {{"Content-Type", "application/json"}}, site.config,
                               site.config_delay_ms};
              if (r.target == "/promo/b.png") return Reply{200, {{"Content-Type", "image/png"}}, site.image};
              if (r.target == "/promo/default.png") return Reply{200, {}, PNG};
              if (r.target == "/update.json") return Reply{200, {}, site.manifest};
              // Redirects to the same server's plain http address, so the test can check that an
              // https address whose redirect leaves https gives nothing.
              if (r.target == "/to-http") return Reply{302, {{"Location", server_http("/promo/config.json")}}, ""};
              return Reply{404, {}, "missing"};
          }),
          http(std::make_shared<testing::LoopbackHttpsAdaptor>(platform::make_http_client())) {
        addresses.promo_config_url = https("/promo/config.json");
        addresses.promo_default_image_url = https("/promo/default.png");
        addresses.update_manifest_url = https("/update.json");
    }
    std::string server_http(const std::string& path) { return server.url(path); }
    std::string https(const std::string& path) {
        std::string url = server.url(path);
        return "https://" + url.substr(std::string("http://").size());
    }
    std::optional<std::string> refresh() {
        return refresh_remote_promotion(*http, addresses, dir, starts_png, system_promo_clock());
    }
    // extra is spliced in before the closing brace and must begin with a comma, as in
    // campaign(R"(,"enabled":false)"), which adds one more member.
    std::string campaign(const std::string& extra = {}) {
        return R"({"image_url":")" + https("/promo/b.png") + R"(","target_url":"https://www.oltrane.com/w")" + extra +
               "}";
    }
    // The error_code overload makes a missing folder give an empty list instead of throwing, and
    // sorting keeps the comparison independent of directory order.
    std::vector<std::string> cache_files() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Site site;
    LoopbackHttpServer server;
    std::shared_ptr<testing::LoopbackHttpsAdaptor> http;
    MakerAddresses addresses;
    testing::TempDir temp{"promo_loopback"};
    // dir is computed from temp, which is declared just before it and so is built first.
    fs::path dir = promo_cache_dir(temp.path());
};

TEST_F(PromotionLoopback, GoodCampaignOffAndExpired) {
    site.config = campaign();
    // A good campaign yields its own target and leaves exactly the image and the configuration in
    // the cache.
    EXPECT_EQ(refresh(), "https://www.oltrane.com/w");
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"banner.png", "config.json"}));
    const auto received = server.received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].headers.at("user-agent"), "Tovrin/1.07");
    EXPECT_EQ(received[0].headers.at("accept"), "application/json");

    site.config = campaign(R"(,"enabled":false)");
    // A disabled campaign falls back to the website address held in the addresses.
    EXPECT_EQ(refresh(), addresses.oltrane_website_url);
    site.config = campaign(R"(,"expires_at":"2020-01-01","default_target_url":"https://www.oltrane.com/d")");
    // An expired campaign gives its default_target_url and fetches the default image rather than
    // the campaign one.
    EXPECT_EQ(refresh(), "https://www.oltrane.com/d");
    EXPECT_EQ(server.received().back().target, "/promo/default.png");
    // The next start shows the shipped Oltrane banner with the cached default target.
    const PromoChoice next = choose_startup_promotion(dir, addresses, system_promo_clock());
    EXPECT_EQ(next.banner, PromoBanner::oltrane);
    EXPECT_EQ(next.target, "https://www.oltrane.com/d");
}

TEST_F(PromotionLoopback, RefusedAnswersLeaveTheCacheAsItWas) {
    struct Case {
        const char* what;
        Site site;
    };
    // The image is longer than PROMO_IMAGE_LIMIT by the length of PNG and still starts with the
    // signature, so the size rule alone must refuse it.
    const std::string big_image = PNG + std::string(PROMO_IMAGE_LIMIT, 'x');
    const Case cases[] = {
        {"http image", {R"({"image_url":")" + server_http("/promo/b.png") + R"(","target_url":"https://t.fr/"})"}},
        {"oversized image", {campaign(), 200, 0, big_image}},
        {"bad JSON", {"{\"image_url\":"}},
        {"not an object", {"[\"https://t.fr/\"]"}},
        {"too large", {campaign() + std::string(PROMO_CONFIG_LIMIT, ' ')}},
        {"error status", {campaign(), 500}},
        {"not an image", {campaign(), 200, 0, "<html>", ""}},
        {"javascript target", {R"({"image_url":")" + https("/promo/b.png") + R"(","target_url":"javascript:x"})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // site is replaced whole, so each case starts from the defaults apart from the field it
        // names.
        site = c.site;
        // The cache folder is shared across the cases, so each refusal must leave it as it was:
        // neither the image nor the configuration may appear.
        EXPECT_FALSE(refresh());
        EXPECT_FALSE(fs::exists(promo_cache_image(dir)));
        EXPECT_FALSE(fs::exists(promo_cache_config(dir)));
    }
    // A configuration address that redirects to plain http gives nothing.
    addresses.promo_config_url = https("/to-http");
    site.config = campaign();
    EXPECT_FALSE(refresh());
    EXPECT_FALSE(fs::exists(promo_cache_image(dir)));
}

TEST_F(PromotionLoopback, SlowAnswerPastTheTimeOut) {
    site.config = campaign();
    // The server waits 1500 ms past the configuration time-out; the refresh must give up within
    // 1200 ms of the time-out, and with no answer the cache folder is never created.
    site.config_delay_ms = PROMO_CONFIG_TIMEOUT_MS + 1500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(refresh());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(PROMO_CONFIG_TIMEOUT_MS + 1200));
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(PromotionLoopback, UpdateManifest) {
    // The manifest's download_url points to a plain http address elsewhere, yet the answer's url
    // must be the website address from the addresses.
    site.manifest = R"({"version":"1.10","download_url":"http://evil.example/x.exe"})";
    UpdateAnswer answer = check_manifest(*http, addresses);
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.available);
    EXPECT_EQ(answer.url, addresses.tovrin_website_url);
    site.manifest = "<html>";
    // A manifest that is not JSON makes the check fail.
    EXPECT_FALSE(check_manifest(*http, addresses).ok);
}

}  // namespace
}  // namespace tovrin
