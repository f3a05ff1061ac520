#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "core/draw/display_list.h"
#include "core/monitoring/public_location_feature.h"
#include "fakes/canned_http_client.h"
#include "fakes/loopback_https_adaptor.h"
#include "platform/platform.h"
// Last: its socket headers bring windows.h, whose macros would rename the ports above.
#include "helpers/loopback_location_services.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/widgets/canvas_view.h"

namespace {

using tovrin::testing::AppFixture;
using tovrin::testing::CannedHttpClient;

// Configures three address services and five location services, but scripts answers only for a1,
// l1, l2 and l5. a2, a3, l3 and l4 stay unscripted, so the lookup always meets services that do
// not answer.
std::shared_ptr<CannedHttpClient> scripted_services(AppFixture& f) {
    auto http = std::make_shared<CannedHttpClient>();
    f.public_location.ipify = "https://a1.test";
    f.public_location.aws_checkip = "https://a2.test";
    f.public_location.cloudflare = "https://a3.test";
    f.public_location.locations = {{"https://l1.test", "one"}, {"https://l2.test", "two"}, {"https://l3.test", "three"},
                                   {"https://l4.test", "four"}, {"https://l5.test", "five"}};
    http->answer_prefix("https://a1.test", R"({"ip":"8.8.8.8"})");
    // l1 and l2 agree on Paris once case is ignored and l5 says Lyon. That gives three answers of
    // which two agree, which the expected line reports as "(2/3 services)". The region comes from
    // l1, the only answer that has one.
    http->answer_prefix("https://l1.test", R"({"city":"Paris","region":"Île-de-France","country":"France"})");
    http->answer_prefix("https://l2.test", R"({"city":"paris","country":"France"})");
    http->answer_prefix("https://l5.test", R"({"city":"Lyon","country":"France"})");
    // Stored on the fixture, so callers must use it before f.start() for the app to pick this
    // client up.
    f.http = http;
    return http;
}

// Looks at what was actually drawn: it scans the Home page's quick-info canvas for a Text shape
// containing part and skips every other shape. It therefore passes only once the canvas has
// redrawn with the new text.
bool quick_info_shows(tovrin::gui::GarrowApp& w, const std::string& part) {
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    for (const auto& item : page->quick_info_canvas()->list().items())
        if (const auto* t = std::get_if<tovrin::draw::Text>(&item.shape))
            if (t->text.find(part) != std::string::npos) return true;
    return false;
}

// Runs the lookup that is waiting: the worker, then the 120 ms poll that shows it.
void finish_lookup(AppFixture& f) {
    f.run_workers();
    f.advance(120);
}

TEST(PublicLocationLine, StartUpLookupFillsTheHomeLineAndIsKeptInTheSettings) {
    AppFixture f("public_location_line");
    auto http = scripted_services(f);
    auto& w = f.start();
    w.resize(1280, 800);
    w.show();
    w.show_page("accueil");
    auto& dashboard = f.dashboard();
    // Before the clock moves, the line shows the French pending text, since no language setting
    // means French.
    EXPECT_EQ(dashboard.geo_text.get(), "IP publique : localisation en attente");
    // After 900 ms the lookup has started but its worker has not run, so it still reports loading.
    f.advance(900);
    auto& location = w.context().feature<tovrin::PublicLocationFeature>();
    EXPECT_TRUE(location.public_location_loading());
    // Still running: a forced request is dropped.
    location.refresh_public_location_async(true);
    finish_lookup(f);
    EXPECT_FALSE(location.public_location_loading());
    const std::string line = "IP publique IPv4 : 8.8.8.8 \u2022 Zone estimée : Paris, Île-de-France, France (2/3 services)";
    EXPECT_EQ(dashboard.geo_text.get(), line);
    EXPECT_EQ(dashboard.public_ip, "8.8.8.8");
    // 8 matches the three address URLs plus the five location URLs configured in
    // scripted_services.
    EXPECT_EQ(http->urls.size(), 8u);
    EXPECT_TRUE(quick_info_shows(w, "8.8.8.8"));
    // Screenshots are taken only when the variable is set and non-empty; the assertions do not
    // depend on it.
    if (const char* dir = std::getenv("TOVRIN_SHOT_DIR"); dir && *dir)
        w.grab().save(QString::fromUtf8(dir) + "/home_location_line.png");

    // Reads the file on disk, so the check covers the cache being written out and not only held in
    // memory.
    std::ifstream in(f.root / "config.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto saved = tovrin::ConfigData::parse(text.str());
    ASSERT_TRUE(saved.contains("public_location_cache")) << text.str();
    EXPECT_EQ(saved["public_location_cache"]["ip"], "8.8.8.8");
    // The stored agreement is the same "2/3" that the displayed line shows.
    EXPECT_EQ(saved["public_location_cache"]["result"]["agreement"], "2/3");

    // A restart within 15 minutes reads the cache back: no location service is asked.
    f.app.reset();
    // Cleared so that the count below covers only the second run.
    http->urls.clear();
    auto& again = f.start();
    again.show_page("accueil");
    f.advance(900);
    finish_lookup(f);
    EXPECT_EQ(f.dashboard().geo_text.get(), line);
    // 3 equals the address services alone; none of the five location URLs is requested again.
    EXPECT_EQ(http->urls.size(), 3u);
}

TEST(PublicLocationLine, LanguageSwitchShowsPendingThenTheLineInTheNewLanguage) {
    AppFixture f("public_location_language");
    auto http = scripted_services(f);
    auto& w = f.start();
    w.resize(1280, 800);
    w.show();
    w.show_page("accueil");
    f.advance(900);
    finish_lookup(f);
    // The switch replaces the line with the English pending text at once, while the known address
    // is kept.
    w.switch_language();
    EXPECT_EQ(f.dashboard().geo_text.get(), "Public IP: location pending");
    EXPECT_EQ(f.dashboard().public_ip, "8.8.8.8");
    EXPECT_TRUE(quick_info_shows(w, "8.8.8.8"));  // the known address meanwhile
    // A new lookup is loading 250 ms after the switch; it needs the fixture clock to move before
    // it starts.
    f.advance(250);
    EXPECT_TRUE(w.context().feature<tovrin::PublicLocationFeature>().public_location_loading());
    finish_lookup(f);
    EXPECT_EQ(f.dashboard().geo_text.get(),
              "Public IP IPv4 : 8.8.8.8 \u2022 Estimated area : Paris, Île-de-France, France (2/3 services)");
    EXPECT_TRUE(quick_info_shows(w, "Estimated area"));
}

TEST(PublicLocationLine, NoServiceAnswersGivesTheUnavailableLine) {
    AppFixture f("public_location_unavailable");
    // With no HTTP client set every request fails. The line must fall back to the unavailable
    // text, public_ip must stay empty and loading must be cleared.
    auto& w = f.start();  // no web client at all
    w.show_page("accueil");
    f.advance(900);
    finish_lookup(f);
    EXPECT_EQ(f.dashboard().geo_text.get(), "IP publique : localisation indisponible");
    EXPECT_EQ(f.dashboard().public_ip, "");
    EXPECT_FALSE(w.context().feature<tovrin::PublicLocationFeature>().public_location_loading());
}

// The Home page with its line from services played by a server on 127.0.0.1, through the
// backend's real web client, in both languages.
TEST(Screenshots, HomePublicLocationLineFromLoopbackServices) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    // Skipped unless TOVRIN_SHOT_DIR is set, because the files it saves are its purpose.
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    // Routes requests by path prefix: /a1/ gives the address, /l1/ and /l2/ give locations, and
    // everything else gets 503. The two location answers, "Lyon" and "LYON", agree, which yields
    // "(2/2 services)".
    tovrin::testing::LoopbackHttpServer server([](const tovrin::testing::ReceivedRequest& r) {
        using tovrin::testing::Reply;
        if (r.target.rfind("/a1/", 0) == 0) return Reply{200, {}, R"({"ip":"8.8.4.4"})"};
        if (r.target.rfind("/l1/", 0) == 0) return Reply{200, {}, R"({"city":"Lyon","region":"Auvergne-Rhône-Alpes","country":"France"})"};
        if (r.target.rfind("/l2/", 0) == 0) return Reply{200, {}, R"({"city":"LYON","country":"France"})"};
        return Reply{503, {}, ""};
    });
    AppFixture f("shots_location");
    f.public_location = tovrin::testing::loopback_location_settings(server);
    f.http = std::make_shared<tovrin::testing::LoopbackHttpsAdaptor>(tovrin::platform::make_http_client());
    auto& w = f.start();
    w.resize(1280, 800);
    w.show();
    w.show_page("accueil");
    f.advance(900);
    finish_lookup(f);
    // Both answering location services agree and the others fail, so the count is 2/2 rather than
    // out of three.
    EXPECT_TRUE(quick_info_shows(w, "Zone estimée : Lyon, Auvergne-Rhône-Alpes, France (2/2 services)"));
    w.grab().save(QString::fromUtf8(dir) + "/home_location_fr.png");
    w.switch_language();
    // As in the language test, the relookup after a switch starts once 250 ms have passed.
    f.advance(250);
    finish_lookup(f);
    EXPECT_TRUE(quick_info_shows(w, "Estimated area : Lyon, Auvergne-Rhône-Alpes, France (2/2 services)"));
    w.grab().save(QString::fromUtf8(dir) + "/home_location_en.png");
}

}  // namespace
