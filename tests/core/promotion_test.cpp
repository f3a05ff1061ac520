/*
 * Checks the promotion and update-check logic with a fixed clock, canned HTTP answers and a
 * temporary cache folder, so nothing touches the network. Date expiry, the enabled rule and the
 * JSON and https filters are tested first as pure functions. choose_startup_promotion then reads
 * whatever config and banner the cache holds. refresh_remote_promotion fetches a config and an
 * image through the canned client and writes them into that same cache. The update tests give
 * read_manifest_answer fixed responses, then run UpdateFeature through a manual task runner and
 * scheduler so the dialog it shows can be read back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/assistance/promotion.h"
#include "core/assistance/update_check.h"
#include "fakes/canned_http_client.h"
#include "fakes/recording_log.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// Local time is UTC+2 here, so zoned and local readings differ.
PromoClock clock_at(const CivilTime& utc) {
    // The first member is the UTC instant in seconds. The second turns a local civil time into
    // seconds by taking off 7200, so 12:00 local gives the same second as 10:00 UTC.
    return {civil_to_seconds(utc), [](const CivilTime& t) { return civil_to_seconds(t) - 2 * 3600; }};
}

TEST(PromoExpiry, Table) {
    const PromoClock now = clock_at({2026, 12, 16, 10, 0, 0});  // 12:00 local
    struct Case {
        const char* text;
        // nullopt means the text is not a readable date, which is a different result from false (a
        // date that is still ahead).
        std::optional<bool> expired;
    };
    // Text with no zone is local time, so T12:00:00 equals now and counts as expired, while one
    // second later does not. With Z the same instant is 10:00:00. The offset +00:30 brings 10:30
    // back to 10:00 UTC. 09:00-02:00 is 11:00 UTC, which is after now. A bare date expires when
    // its day starts. Outer spaces are ignored. A zone on a bare date and a one-digit offset are
    // refused.
    const Case cases[] = {
        {"2020-01-01", true},
        {"2030-01-01", false},
        {"2026-12-16", true},  // today: midnight has passed
        {"2026-12-17", false},
        {"2026-12-16T11:59", true},  // local time
        {"2026-12-16T12:00:00", true},
        {"2026-12-16T12:00:01", false},
        {"2026-12-16T10:00:00Z", true},
        {"2026-12-16T10:00:01Z", false},
        {"2026-12-16T10:30:00+00:30", true},
        {"2026-12-16 09:00:00.123456-02:00", false},
        {"  2020-01-01  ", true},
        {"", std::nullopt},
        {"demain", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2026-12-16T25:00", std::nullopt},
        {"2026-12-16Z", std::nullopt},
        {"2026-12-16T10:00+2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both sides are optionals, so returning false for unreadable text fails just as returning
        // the wrong bool does.
        EXPECT_EQ(promo_expired(c.text, now), c.expired);
    }
}

// Under this falsy rule a missing key means on. false, null, zero, 0.0, an empty string, an empty
// array and an empty object mean off. Anything else means on, including the string "false", [0]
// and 2.
TEST(PromoEnabled, TruthRule) {
    const std::pair<const char*, bool> cases[] = {
        {R"({})", true},           {R"({"enabled":true})", true},  {R"({"enabled":false})", false},
        {R"({"enabled":null})", false}, {R"({"enabled":0})", false}, {R"({"enabled":0.0})", false},
        {R"({"enabled":""})", false}, {R"({"enabled":[]})", false}, {R"({"enabled":{}})", false},
        {R"({"enabled":"false"})", true}, {R"({"enabled":[0]})", true}, {R"({"enabled":2})", true},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(promo_enabled(RemoteObject::parse(text)), on);
    }
}

TEST(RemoteJson, OnlyObjectsOfValidUtf8WithinTheLimits) {
    // The only accepted form is a JSON object.
    EXPECT_TRUE(parse_remote_object(R"({"a":1})"));
    // Refused: arrays, bare strings, truncated or non-JSON text, a lone 0xff byte (not UTF-8), 100
    // nested arrays, and a string as long as REMOTE_JSON_LIMIT, which with its wrapper makes the
    // body longer than the limit.
    for (const std::string& bad : {std::string("[1]"), std::string("\"x\""), std::string("{"), std::string("nope"),
                                  std::string("{\"a\":\"\xff\"}"), std::string(100, '[') + std::string(100, ']'),
                                  "{\"a\":\"" + std::string(REMOTE_JSON_LIMIT, 'x') + "\"}"})
        EXPECT_FALSE(parse_remote_object(bad)) << bad.substr(0, 40);
    // The scheme must be a lowercase https followed by a host. http, an uppercase scheme, other
    // schemes, relative paths, an empty host and a leading space all fail.
    for (const char* url : {"http://x.fr/a", "HTTPS://x.fr", "file:///etc/passwd", "ms-settings:windowsupdate",
                            "javascript:alert(1)", "images/banner.png", "https://", "https:///x", " https://x.fr"})
        EXPECT_FALSE(is_remote_https(url)) << url;
    EXPECT_TRUE(is_remote_https("https://www.oltrane.com/a?b=c"));
}

class StartupChoice : public ::testing::Test {
protected:
    // Creates the parent folders first, because each row starts from a removed cache folder.
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void cache(const std::string& config, bool with_banner) {
        write(promo_cache_config(dir), config);
        if (with_banner) write(promo_cache_image(dir), "png bytes");
    }
    // The choice uses the same instant as the expiry table, so 2020 dates have expired and 2030
    // dates have not.
    PromoChoice choose() { return choose_startup_promotion(dir, addresses, clock_at({2026, 12, 16, 10, 0, 0})); }

    testing::TempDir temp{"startup_choice"};
    fs::path dir = promo_cache_dir(temp.path());
    MakerAddresses addresses;
};

TEST_F(StartupChoice, EachCacheState) {
    // The two built-in outcomes each pair a fixed banner with its website from MakerAddresses. The
    // first is what any unusable cache gives. The second is what a switched-off or expired
    // campaign gives.
    const PromoChoice wendrix{PromoBanner::wendrix, addresses.wendrix_website_url};
    const PromoChoice oltrane{PromoBanner::oltrane, addresses.oltrane_website_url};
    struct Case {
        const char* what;
        const char* config;  // nullptr: no config.json
        bool banner;
        PromoChoice expected;
    };
    // The cached banner is shown only when the config is an object, enabled, not expired, has an
    // https target_url (spaces trimmed) and the image file exists. An unreadable date falls back
    // like a broken config does. Off or expired takes default_target_url only when it is https.
    const Case cases[] = {
        {"empty cache", nullptr, false, wendrix},
        {"banner without config", nullptr, true, wendrix},
        {"live campaign", R"({"target_url":" https://a.fr/x "})", true, {PromoBanner::cached, "https://a.fr/x"}},
        {"live campaign, no banner", R"({"target_url":"https://a.fr/x"})", false, wendrix},
        {"live campaign, http target", R"({"target_url":"http://a.fr/x"})", true, wendrix},
        {"off", R"({"enabled":false,"target_url":"https://a.fr/x"})", true, oltrane},
        {"expired", R"({"expires_at":"2020-01-01"})", true, oltrane},
        {"expired with default target", R"({"expires_at":"2020-01-01","default_target_url":"https://o.fr/d"})", true,
         {PromoBanner::oltrane, "https://o.fr/d"}},
        {"expired, file: default target", R"({"expires_at":"2020-01-01","default_target_url":"file:///etc/passwd"})",
         true, oltrane},
        {"expired, ms-settings default", R"({"enabled":0,"default_target_url":"ms-settings:windowsupdate"})", true,
         oltrane},
        {"future", R"({"expires_at":"2030-01-01","target_url":"https://a.fr/x"})", true,
         {PromoBanner::cached, "https://a.fr/x"}},
        {"unreadable date", R"({"expires_at":"bientôt","target_url":"https://a.fr/x"})", true, wendrix},
        {"not JSON", "{broken", true, wendrix},
        {"not an object", "[1,2]", true, wendrix},
        {"text false is on", R"({"enabled":"false","target_url":"https://a.fr/x"})", true,
         {PromoBanner::cached, "https://a.fr/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's files, so each cache state is tested alone.
        fs::remove_all(dir);
        if (c.config) write(promo_cache_config(dir), c.config);
        if (c.banner) write(promo_cache_image(dir), "png bytes");
        const PromoChoice got = choose();
        EXPECT_EQ(got.banner, c.expected.banner);
        EXPECT_EQ(got.target, c.expected.target);
    }
}

// The refresh against canned answers; the loopback server's run is in the platform tests.
class Refresh : public ::testing::Test {
protected:
    // The image check passed in accepts a file only when its first four bytes are the PNG
    // signature. So png passes and "<html>" does not.
    std::optional<std::string> run() {
        return refresh_remote_promotion(http, addresses, dir, [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::string head(4, '\0');
            in.read(head.data(), 4);
            return head == "\x89PNG";
        }, clock_at({2026, 12, 16, 10, 0, 0}));
    }
    testing::TempDir temp{"promo_refresh"};
    fs::path dir = promo_cache_dir(temp.path());
    MakerAddresses addresses;
    testing::CannedHttpClient http;
    // 8 bytes long, a figure the size test depends on.
    const std::string png = std::string("\x89PNG", 4) + "rest";
};

// A good campaign makes two requests (config, then image), caches both and returns target_url.
TEST_F(Refresh, GoodCampaignFillsTheCacheAndSendsTheHeaders) {
    http.answer(addresses.promo_config_url,
                R"({"image_url":"https://i.fr/b.png","target_url":"https://t.fr/","extra":"é"})");
    http.answer("https://i.fr/b.png", png);
    EXPECT_EQ(run(), "https://t.fr/");
    ASSERT_EQ(http.requests.size(), 2u);
    // Only the config request carries the Accept header. The image request has a single header.
    EXPECT_EQ(http.requests[0].headers,
              (std::vector<std::pair<std::string, std::string>>{{"User-Agent", "Tovrin/1.07"},
                                                                {"Accept", "application/json"}}));
    // The config request is limited to 6 s and 262144 bytes (256 KiB). The image request gets 8 s.
    EXPECT_EQ(http.requests[0].timeout_ms, 6000);
    EXPECT_EQ(http.requests[0].max_body_bytes, 262144u);
    EXPECT_EQ(http.requests[1].headers.size(), 1u);
    EXPECT_EQ(http.requests[1].timeout_ms, 8000);
    std::ifstream config(promo_cache_config(dir));
    const std::string text((std::istreambuf_iterator<char>(config)), {});
    // Unknown keys survive the rewrite. The cached config is indented by two spaces and keeps é
    // unescaped.
    EXPECT_NE(text.find("\n  \"extra\": \"é\""), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(promo_cache_image(dir)));
    // The temporary image is renamed into place on success.
    EXPECT_FALSE(fs::exists(promo_temp_image(dir)));
}

// Here an unreadable expires_at takes the off-or-expired branch, unlike the startup choice, which
// falls back. So the image comes from promo_default_image_url and the result is the
// oltrane_website_url address.
TEST_F(Refresh, OffOrExpiredUsesTheDefaults) {
    http.answer(addresses.promo_config_url, R"({"expires_at":"not a date","image_url":"https://i.fr/b.png"})");
    http.answer(addresses.promo_default_image_url, png);
    EXPECT_EQ(run(), addresses.oltrane_website_url);
    EXPECT_EQ(http.requests.back().url, addresses.promo_default_image_url);
}

// Every refused answer returns nothing and leaves the cache folder uncreated. This shows the
// checks on JSON shape, https image and target, and default URLs all run before any write.
TEST_F(Refresh, RefusedAnswersWriteNothing) {
    const char* configs[] = {
        R"({"image_url":"http://i.fr/b.png","target_url":"https://t.fr/"})",
        R"x({"image_url":"https://i.fr/b.png","target_url":"javascript:alert(1)"})x",
        R"({"enabled":false,"default_image_url":"file:///etc/passwd"})",
        R"({"enabled":false,"default_target_url":"ms-settings:windowsupdate"})",
        R"({"image_url":"images/x.png","target_url":"https://t.fr/"})",
        "[]",
        "not json",
    };
    // The image answer stays fixed while the config answer changes per row. A refusal therefore
    // can only come from the config.
    http.answer("https://i.fr/b.png", png);
    for (const char* config : configs) {
        SCOPED_TRACE(config);
        http.answer(addresses.promo_config_url, config);
        EXPECT_FALSE(run());
        EXPECT_FALSE(fs::exists(dir));
    }
    // A 500 status is refused even with a valid body.
    http.answer(addresses.promo_config_url, R"({"image_url":"https://i.fr/b.png","target_url":"https://t.fr/"})", 500);
    EXPECT_FALSE(run());
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Refresh, ImageSizeLimitAndNonImages) {
    http.answer(addresses.promo_config_url, R"({"image_url":"https://i.fr/b.png","target_url":"https://t.fr/"})");
    // The padding is LIMIT - 8 + 1 bytes, so with png's 8 bytes the body is LIMIT + 1 bytes and is
    // refused.
    http.answer("https://i.fr/b.png", png + std::string(PROMO_IMAGE_LIMIT - png.size() + 1, 'x'));
    EXPECT_FALSE(run());
    EXPECT_FALSE(fs::exists(promo_cache_image(dir)));
    // Exactly PROMO_IMAGE_LIMIT bytes is accepted, and the cached file has that size.
    http.answer("https://i.fr/b.png", png + std::string(PROMO_IMAGE_LIMIT - png.size(), 'x'));
    EXPECT_TRUE(run());
    EXPECT_EQ(fs::file_size(promo_cache_image(dir)), PROMO_IMAGE_LIMIT);
    // Not an image: the cached banner stays, the temporary file is left behind.
    http.answer("https://i.fr/b.png", "<html>");
    EXPECT_FALSE(run());
    EXPECT_EQ(fs::file_size(promo_cache_image(dir)), PROMO_IMAGE_LIMIT);
    EXPECT_TRUE(fs::exists(promo_temp_image(dir)));
}

// A plain file at this path stops the cache folder, which lies at or under it, from being created.
// The refresh then returns nothing instead of throwing.
TEST_F(Refresh, CacheFolderThatCannotBeCreated) {
    http.answer(addresses.promo_config_url, R"({"image_url":"https://i.fr/b.png","target_url":"https://t.fr/"})");
    http.answer("https://i.fr/b.png", png);
    std::ofstream(temp.path() / "Oltrane") << "a file where the folder should be";
    EXPECT_FALSE(run());
}

TEST(UpdateCheck, VersionComparisonTable) {
    struct Case {
        const char* manifest;
        std::optional<bool> available;  // nothing: the error box
    };
    const Case cases[] = {
        {R"({"version":"1.08"})", true},       {R"({"version":"1.07"})", false},
        {R"({"version":"1.7"})", false},       {R"({"version":"1.06"})", false},
        {R"({"version":"1.10"})", true},       {R"({"version":" 1.7.1 "})", true},
        {R"({"version":1.08})", true},         {R"({"version":"2.0-beta"})", std::nullopt},
        {R"({})", std::nullopt},               {R"({"version":""})", std::nullopt},
        {R"({"version":"1..2"})", std::nullopt}, {R"({"version":"99999999999999999999999.1"})", true},
        {R"(["1.08"])", std::nullopt},         {"garbage", std::nullopt},
    };
    MakerAddresses addresses;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        // The fourth member marks an over-long body, as the failure table below shows. The fifth
        // is the client's error text.
        const UpdateAnswer answer = read_manifest_answer(HttpResponse{true, 200, c.manifest, false, {}, 0}, addresses);
        EXPECT_EQ(answer.ok, c.available.has_value());
        if (c.available) {
            EXPECT_EQ(answer.available, *c.available);
        }
    }
    // The version text is shown whole: 32 characters at most.
    const auto with_version = [&](const std::string& version) {
        return read_manifest_answer(HttpResponse{true, 200, R"({"version":")" + version + R"("})", false, {}, 0},
                                    addresses);
    };
    // "2." plus 30 ones is 32 characters and passes. With 31 ones it is 33 and is refused.
    const UpdateAnswer longest = with_version("2." + std::string(30, '1'));
    EXPECT_TRUE(longest.ok);
    EXPECT_EQ(longest.latest.size(), 32u);
    EXPECT_FALSE(with_version("2." + std::string(31, '1')).ok);
    EXPECT_FALSE(with_version(std::string(250000, '9')).ok);
    // A 404 is an error whatever its body says, and so is a failed transport.
    EXPECT_FALSE(read_manifest_answer(HttpResponse{true, 404, R"({"version":"9"})", false, {}, 0}, addresses).ok);
    EXPECT_FALSE(read_manifest_answer(HttpResponse{false, 0, {}, false, "timeout", 0}, addresses).ok);
}

// download_url is used only when it is https. Otherwise the answer points to tovrin_website_url.
TEST(UpdateCheck, DownloadPageOnlyWhenHttps) {
    MakerAddresses addresses;
    auto url_of = [&](const char* body) {
        return read_manifest_answer(HttpResponse{true, 200, body, false, {}, 0}, addresses).url;
    };
    EXPECT_EQ(url_of(R"({"version":"2","download_url":"https://d.fr/get"})"), "https://d.fr/get");
    EXPECT_EQ(url_of(R"({"version":"2"})"), addresses.tovrin_website_url);
    EXPECT_EQ(url_of(R"({"version":"2","download_url":"http://d.fr/get"})"), addresses.tovrin_website_url);
    EXPECT_EQ(url_of(R"({"version":"2","download_url":"file:///c:/x.exe"})"), addresses.tovrin_website_url);
}

TEST(UpdateCheck, TheThreeAnswersInFrench) {
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers(scheduler, tasks);
    testing::ScriptedDialogs dialogs;
    auto http = std::make_shared<testing::CannedHttpClient>();
    MakerAddresses addresses;
    std::vector<std::string> opened;
    // The opener only records URLs, so the test can see whether the download page would open.
    UpdateFeature update(workers, {http, addresses, &dialogs, [&](const std::string& url) { opened.push_back(url); }});
    // check_tovrin_update queues the fetch, run_all runs it, and advance(0) runs what it scheduled
    // back. That step shows the dialog, and the last dialog shown is returned.
    auto check = [&] {
        update.check_tovrin_update();
        tasks.run_all();
        scheduler.advance(0);
        return dialogs.shown.back();
    };

    http->answer(addresses.update_manifest_url, R"({"version":"1.08","download_url":"https://d.fr/get"})");
    // Answering yes opens download_url. The later no leaves the list with one entry.
    dialogs.answer(true);
    auto shown = check();
    EXPECT_EQ(shown.kind, "question");
    EXPECT_EQ(shown.title, "Mise à jour Tovrin");
    EXPECT_EQ(shown.message, "Une nouvelle version est disponible : 1.08.\n\nOuvrir la page de téléchargement ?");
    EXPECT_EQ(opened, std::vector<std::string>{"https://d.fr/get"});
    dialogs.answer(false);
    check();
    EXPECT_EQ(opened.size(), 1u);

    http->answer(addresses.update_manifest_url, R"({"version":"1.06"})");
    shown = check();
    EXPECT_EQ(shown.kind, "info");
    EXPECT_EQ(shown.message, "Tovrin est à jour.\n\nVersion installée : 1.07");

    http->answer(addresses.update_manifest_url, R"({"version":"2.0-beta"})");
    shown = check();
    EXPECT_EQ(shown.kind, "error");
    EXPECT_EQ(shown.title, "Tovrin");
    EXPECT_EQ(shown.message, "La vérification des mises à jour est momentanément indisponible.");
    // The manifest request is limited to 7 s.
    EXPECT_EQ(http->requests.back().timeout_ms, 7000);

    // A manifest that never came says why, in the boxes' French; the client's text is logged.
    struct Failure {
        HttpResponse response;
        const char* cause;
        const char* logged;  // none: nothing logged
    };
    // A transport failure's kind picks the French cause and its client text is logged. An HTTP
    // status or an over-long body gives a cause and logs nothing.
    const Failure failures[] = {
        {{false, 0, {}, false, "Could not resolve host: tovrin.test", 0, HttpFailure::name},
         "serveur introuvable (le nom n'a pas pu être résolu ; vérifiez la connexion ou le DNS)",
         "Could not resolve host: tovrin.test"},
        {{false, 0, {}, false, "SSL certificate problem", 0, HttpFailure::secure_channel},
         "connexion sécurisée refusée (certificat du serveur non valide ou échange TLS en échec)",
         "SSL certificate problem"},
        {{true, 503, "busy", false, {}, 0}, "le serveur est en erreur (HTTP 503)", nullptr},
        {{true, 200, R"({"version":"1.08"})", true, {}, 0}, "réponse trop volumineuse", nullptr},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.cause);
        // Sets the whole response directly, so the failure kind and the over-long flag reach the
        // feature.
        http->answers[addresses.update_manifest_url] = f.response;
        // A fresh log per row means only this check's lines are counted.
        testing::RecordingLog log;
        shown = check();
        EXPECT_EQ(shown.kind, "error");
        EXPECT_EQ(shown.message, std::string("La vérification des mises à jour est momentanément indisponible.\n\n"
                                             "Cause : ") + f.cause + ".");
        const auto lines = log.lines();
        if (f.logged) {
            EXPECT_EQ(lines, std::vector<std::string>{"update: GET " + addresses.update_manifest_url + ": " + f.logged});
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// After one good refresh, a timed-out config and a 404 image each return nothing and log one line
// with URL and cause. The cached config keeps its write time and the banner stays.
TEST_F(Refresh, AFailedFetchShowsNothingKeepsTheCacheAndIsLogged) {
    http.answer(addresses.promo_config_url, R"({"image_url":"https://i.fr/b.png","target_url":"https://t.fr/"})");
    http.answer("https://i.fr/b.png", png);
    ASSERT_EQ(run(), "https://t.fr/");
    const auto cached = fs::last_write_time(promo_cache_config(dir));

    testing::RecordingLog log;
    http.answers[addresses.promo_config_url] = {false, 0, {}, false, "Connection timed out", 0, HttpFailure::timeout};
    EXPECT_FALSE(run());
    http.answer(addresses.promo_config_url, R"({"image_url":"https://i.fr/c.png","target_url":"https://t.fr/"})");
    http.answer("https://i.fr/c.png", "", 404);
    EXPECT_FALSE(run());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"promotion: GET " + addresses.promo_config_url +
                                                         ": Connection timed out",
                                                     "promotion: GET https://i.fr/c.png: HTTP 404"}));
    EXPECT_EQ(fs::last_write_time(promo_cache_config(dir)), cached);
    EXPECT_TRUE(fs::exists(promo_cache_image(dir)));
}

}  // namespace
}  // namespace tovrin
