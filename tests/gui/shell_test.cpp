/*
 * Drives the main window shell through AppFixture. It covers the start page, sidebar navigation
 * and the first-visit loads it triggers, the hover drawing of nav buttons, and the theme and
 * language toggles, which rebuild the pages and save the choice to config.json. It also checks
 * rendered pixels of buttons and a tool window keeping its own palette. Work the shell defers runs
 * when the fixture's clock is advanced, so tests call f.advance() after an action before checking
 * its effect. RecordingFeature, added after start, shows which first-visit loads the shell asks
 * for and which language changes it reports.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>

#include "core/text/catalog.h"
#include "core/app/feature.h"
#include "core/look/navigation.h"
#include "core/look/palette.h"
#include "core/draw/kit.h"
#include "gui/app_fixture.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"

using tovrin::gui::CanvasView;
using tovrin::testing::AppFixture;

namespace {

// In widget-local coordinates, as the QTest mouse functions expect.
QPoint middle_of(QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); }

// Fill colour of the body of a nav button, as drawn.
std::string body_fill(CanvasView* button) {
    for (const auto* item : button->list().with_tag("body"))
        if (const auto* p = std::get_if<tovrin::draw::Polygon>(&item->shape)) return p->fill;
    return {};
}

// A page counts as selected when its nav button draws an item tagged "band". Pages without a
// button are skipped.
std::vector<std::string> selected_buttons(tovrin::gui::GarrowApp& w) {
    std::vector<std::string> keys;
    for (const auto& page : tovrin::PAGES()) {
        auto* button = w.frame().nav_button(std::string(page.key));
        if (button && !button->list().with_tag("band").empty()) keys.emplace_back(page.key);
    }
    return keys;
}

// A feature that owns the Diagnostic, Firewall and Processes visits by the shell's rules and
// records what they start; it also counts language changes.
struct RecordingFeature : tovrin::Feature {
    // Asks first_view_load what a visit to key needs, given whether the firewall has loaded. The
    // returned action runs later and records the load; running the firewall load sets
    // firewall_loaded so that later visits see it.
    std::function<void()> first_view(std::string_view key) override {
        tovrin::FirstViewState s;
        s.firewall_loaded = firewall_loaded;
        const auto load = tovrin::first_view_load(key, s);
        // No action for none or for the two system-info loads, so only the other loads are ever
        // recorded.
        if (load == tovrin::FirstViewLoad::none || load == tovrin::FirstViewLoad::render_system_info ||
            load == tovrin::FirstViewLoad::refresh_system_info)
            return {};
        return [this, load] {
            loads.push_back(load);
            if (load == tovrin::FirstViewLoad::refresh_firewall_rules) firewall_loaded = true;
        };
    }
    void language_changed(tovrin::Language lang) override { languages.push_back(lang); }
    bool firewall_loaded = false;
    std::vector<tovrin::FirstViewLoad> loads;
    std::vector<tovrin::Language> languages;
};

// Added after the built-in features: its start-up jobs are not run.
RecordingFeature& add_recorder(AppFixture& f) {
    // Added after start(), so only visits and language changes from then on reach the recorder.
    return f.program().features().add(std::make_unique<RecordingFeature>());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    // Reads the whole file, or returns an empty string when it cannot be opened.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Shell, StartsOnHomeWithNothingLoaded) {
    AppFixture f("home");
    auto& w = f.start();
    auto& recorder = add_recorder(f);
    w.show();
    // Sixty milliseconds after start, Home is shown and selected, no first-visit load has run and
    // no task is waiting.
    f.advance(60);
    EXPECT_EQ(w.active_page(), std::optional<std::string>("accueil"));
    EXPECT_EQ(selected_buttons(w), std::vector<std::string>{"accueil"});
    EXPECT_TRUE(recorder.loads.empty());
    EXPECT_EQ(f.tasks->waiting(), 0u);
    EXPECT_EQ(w.frame().version_badge->text(), QString("Tovrin  |  1.07"));
}

TEST(Shell, EverySidebarButtonShowsItsPage) {
    AppFixture f("nav");
    auto& w = f.start();
    auto& recorder = add_recorder(f);
    w.show();
    // Clicks every sidebar button in PAGES order and checks that the page is shown, that only its
    // button is selected, and that a widget the page is known by is present.
    for (const auto& info : tovrin::PAGES()) {
        const std::string key(info.key);
        auto* button = w.frame().nav_button(key);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton, {}, middle_of(button));
        EXPECT_EQ(w.active_page(), std::optional<std::string>(key));
        EXPECT_TRUE(w.page(key)->isVisible()) << key;
        EXPECT_EQ(selected_buttons(w), std::vector<std::string>{key});
        if (key == "accueil") {
            EXPECT_NE(w.page(key)->findChild<CanvasView*>("metric_cpu"), nullptr);
        } else if (key == "processus") {
            EXPECT_NE(w.page(key)->findChild<QTreeView*>("process_table"), nullptr);
        } else if (key == "sante") {
            EXPECT_NE(w.page(key)->findChild<QLabel*>("diagnostic_windows_only"), nullptr);
        } else if (key == "systeme") {
            EXPECT_NE(w.page(key)->findChild<CanvasView*>("system_refresh"), nullptr);
        } else if (key == "telechargements") {
            EXPECT_NE(w.page(key)->findChild<CanvasView*>("tool_Firefox"), nullptr);
        } else if (key == "outils") {
            EXPECT_NE(w.page(key)->findChild<QLineEdit*>("email_entry"), nullptr);
        } else if (key == "reseau") {
            EXPECT_NE(w.page(key)->findChild<QLabel*>("firewall_windows_only"), nullptr);
        } else if (key == "avances") {
            // The shell row is named after what it opens there.
            const char* shell = w.context().host() == tovrin::Host::windows ? "tool_PowerShell" : "tool_Terminal";
            EXPECT_NE(w.page(key)->findChild<CanvasView*>(shell), nullptr);
        } else if (key == "assistance") {
            EXPECT_NE(w.page(key)->findChild<CanvasView*>("donation_card"), nullptr);
        } else {
            auto* title = w.page(key)->findChild<QLabel*>("page_title");
            ASSERT_NE(title, nullptr);
            // Pages without a specific widget are checked by their page_title label, in French
            // since no language is saved.
            EXPECT_EQ(title->text().toStdString(), tovrin::page_label(info, tovrin::Language::fr));
        }
    }
    f.advance(60);
    using L = tovrin::FirstViewLoad;
    // Each visit's load starts 20 ms after it, from the feature that owns the page (the
    // process monitor owns its own).
    EXPECT_EQ(recorder.loads, (std::vector<L>{L::refresh_system_status, L::refresh_firewall_rules}));
    EXPECT_EQ(f.tasks->waiting(), 2u);  // the System page's collection, the first process sample
    // A second round: the firewall only loads until it has loaded.
    for (const char* key : {"sante", "reseau"}) {
        w.show_page(key);
        f.advance(20);
    }
    EXPECT_EQ(recorder.loads,
              (std::vector<L>{L::refresh_system_status, L::refresh_firewall_rules, L::refresh_system_status}));
}

TEST(Shell, HoverChangesOnlyUnselectedButtons) {
    AppFixture f("hover");
    auto& w = f.start();
    w.show();
    auto* home = w.frame().nav_button("accueil");
    auto* system = w.frame().nav_button("systeme");
    // Hovering the selected button leaves its fill unchanged.
    const std::string selected_fill = body_fill(home);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(home, &enter);
    EXPECT_EQ(body_fill(home), selected_fill);
    const std::string normal = body_fill(system);
    QApplication::sendEvent(system, &enter);
    EXPECT_EQ(w.frame().nav_hover, std::optional<std::string>("systeme"));
    // An unselected hovered button mixes the card colour with 5% white, and nav_hover records its
    // key.
    EXPECT_EQ(body_fill(system), tovrin::draw::_mix_color(tovrin::DARK_COLORS.at("card"), "#ffffff", 0.05));
    EXPECT_NE(body_fill(system), normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(system, &leave);
    EXPECT_EQ(body_fill(system), normal);
}

TEST(Shell, ThemeSwitchKeepsThePageAndRebuildsEverything) {
    AppFixture f("theme");
    auto& w = f.start();
    w.show();
    w.show_page("systeme");
    QWidget* old_page = w.page("systeme");
    // A QPointer, so the test can see that the switch destroys the registered secondary window.
    QPointer<QWidget> secondary = new QWidget();
    w.context().window->add_secondary_window(secondary);
    secondary->show();

    QTest::mouseClick(w.frame().theme_toggle, Qt::LeftButton, {}, QPoint(20, 14));
    EXPECT_EQ(w.state().theme, tovrin::Theme::dark);  // not inside the press: it destroys the toggle
    // Advancing by zero runs the deferred switch.
    f.advance(0);
    EXPECT_EQ(w.state().theme, tovrin::Theme::light);
    EXPECT_EQ(w.active_page(), std::optional<std::string>("systeme"));
    // Same page key, but a new widget: the page was rebuilt.
    EXPECT_NE(w.page("systeme"), old_page);
    EXPECT_TRUE(secondary.isNull());
    EXPECT_EQ(w.context().draw.color("bg"), "#edf1f7");
    EXPECT_EQ(f.program().config().snapshot()["theme"], "light");
    // The choice is in the config snapshot and also written to config.json on disk.
    EXPECT_NE(read_file(f.program().config().paths().config_path).find("\"theme\": \"light\""), std::string::npos);

    QTest::mouseClick(w.frame().theme_toggle, Qt::LeftButton, {}, QPoint(50, 14));
    f.advance(0);
    EXPECT_EQ(w.state().theme, tovrin::Theme::dark);
    EXPECT_EQ(w.context().draw.color("bg"), "#111318");
}

TEST(Shell, TwoLanguageSwitchesComeBackToFrench) {
    AppFixture f("language");
    auto& w = f.start();
    auto& recorder = add_recorder(f);
    w.show();
    w.show_page("reseau");
    // Switching the language keeps the current page and rebuilds its texts in English. The Home
    // line returns to pending, and the choice is saved.
    QTest::mouseClick(w.frame().language_toggle, Qt::LeftButton, {}, QPoint(50, 15));
    f.advance(0);
    EXPECT_EQ(w.state().lang, tovrin::Language::en);
    EXPECT_EQ(w.context().draw.lang, tovrin::Language::en);
    EXPECT_EQ(w.active_page(), std::optional<std::string>("reseau"));
    EXPECT_EQ(w.findChild<QLabel*>("subtitle")->text().toStdString(), tovrin::t(tovrin::Language::en, w.context().host(), "subtitle"));
    EXPECT_EQ(w.page("reseau")->findChild<QLabel*>("firewall_title")->text(), QString("Firewall control"));
    EXPECT_EQ(f.dashboard().geo_text.get(), "Public IP: location pending");
    EXPECT_EQ(tovrin::load_config(f.program().config().paths())["language"], "en");
    // The recorder saw exactly one language change, to English.
    EXPECT_EQ(recorder.languages, std::vector<tovrin::Language>{tovrin::Language::en});

    QTest::mouseClick(w.frame().language_toggle, Qt::LeftButton, {}, QPoint(20, 15));
    f.advance(0);
    EXPECT_EQ(w.state().lang, tovrin::Language::fr);
    EXPECT_EQ(w.active_page(), std::optional<std::string>("reseau"));
    EXPECT_EQ(tovrin::load_config(f.program().config().paths())["language"], "fr");
    EXPECT_EQ(f.program().config().snapshot()["language"], "fr");
    // The second switch returns to French, saved on disk and in the snapshot with no save error.
    EXPECT_TRUE(f.program().config().last_save_error().empty());
}

TEST(Shell, RenderedButtonAndToggleMatchThePalette) {
    for (const std::string theme : {"dark", "light"}) {
        AppFixture f("pixels_" + theme);
        // For the light case the setting is written before start() so the window opens in light.
        if (theme == "light") std::ofstream(f.root / "config.json") << R"({"theme": "light"})";
        const tovrin::Palette& palette = theme == "light" ? tovrin::LIGHT_COLORS : tovrin::DARK_COLORS;
        auto color = [&](const char* key) { return palette.at(key); };
        auto& w = f.start();
        w.show();
        const QImage button = w.frame().nav_button("accueil")->grab().toImage();
        // Inside the selected body, below the highlight band and right of the label.
        EXPECT_EQ(button.pixelColor(200, 30).name().toStdString(), tovrin::draw::label_fill(color("accent"))) << theme;
        // Outside the rounded corner: the sidebar background.
        EXPECT_EQ(button.pixelColor(0, 0).name().toStdString(), color("bg")) << theme;
        const QImage unselected = w.frame().nav_button("systeme")->grab().toImage();
        // An unselected button is filled with the card colour at the same point.
        EXPECT_EQ(unselected.pixelColor(200, 30).name().toStdString(), color("card")) << theme;

        const QImage toggle = w.frame().theme_toggle->grab().toImage();
        // Accent half on "D" in dark, on "L" in light; the track elsewhere.
        const QPoint active = theme == "dark" ? QPoint(8, 20) : QPoint(62, 20);
        const QPoint inactive = theme == "dark" ? QPoint(62, 20) : QPoint(8, 20);
        EXPECT_EQ(toggle.pixelColor(active).name().toStdString(), tovrin::draw::label_fill(color("accent"))) << theme;
        EXPECT_EQ(toggle.pixelColor(inactive).name().toStdString(), color("card")) << theme;
    }
}

// A dark French tool widget lives beside a light English main window: each keeps drawing in
// its own palette, whichever redraws last.
TEST(Shell, ToolWidgetInTheDarkPaletteBesideALightMainWindow) {
    AppFixture f("two_palettes");
    std::ofstream(f.root / "config.json") << R"({"theme": "light", "language": "en"})";
    auto& w = f.start();
    w.show();
    QWidget tool;
    tool.setGeometry(100, 100, 300, 200);
    // The tool frame takes its palette from tool_window_context, not from the main window's light
    // palette.
    const tovrin::DrawContext tool_context = tovrin::tool_window_context();
    auto* frame = new tovrin::gui::ScrollFrame(&tool, *tool_context.palette, "Card.TFrame");
    frame->setGeometry(0, 0, 300, 200);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));

    auto line_fill = [](CanvasView* bar, const char* tag) {
        const auto items = bar->list().with_tag(tag);
        return items.size() == 1 ? std::get<tovrin::draw::Line>(items[0]->shape).fill : std::string();
    };
    // Redraws on both sides, interleaved.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w.frame().nav_button("systeme"), &enter);
    frame->inner->resize(300, 800);
    QCoreApplication::processEvents();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.frame().nav_button("systeme"), &leave);

    EXPECT_EQ(frame->canvas()->background(), "#222732");           // dark card
    EXPECT_EQ(line_fill(frame->scrollbar(), "track"), "#454c59");  // dark line
    EXPECT_EQ(line_fill(frame->scrollbar(), "thumb"), "#3b82f6");  // dark accent
    EXPECT_EQ(body_fill(w.frame().nav_button("systeme")), "#ffffff");      // light card
    EXPECT_EQ(w.frame().nav_button("accueil")->grab().toImage().pixelColor(0, 0).name().toStdString(), "#edf1f7");
    EXPECT_EQ(w.findChild<QLabel*>("subtitle")->text().toStdString(), tovrin::t(tovrin::Language::en, w.context().host(), "subtitle"));
    // The main window's drawing context still points at the light palette.
    EXPECT_EQ(w.context().draw.palette, &tovrin::LIGHT_COLORS);
}
