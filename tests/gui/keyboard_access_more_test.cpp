// The keyboard on the canvases that draw several buttons (the shutdown panel, the UAC card, the
// classic context menu card), on the Diagnostic rows and the Advanced tools launchers, and what a
// screen reader hears there and on the clock.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "core/diagnostic/diagnostic_feature.h"
#include "core/monitoring/shutdown.h"
#include "core/text/strings.h"
#include "core/tools/advanced_tools.h"
#include "fakes/fake_registry.h"
#include "gui/app/window_frame.h"
#include "gui/app_fixture.h"
#include "gui/keyboard_test_support.h"
#include "gui/diagnostic/diagnostic_page.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/tools/advanced_tools_page.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/tool_openers.h"
#include "gui/widgets/canvas_view.h"

using tovrin::gui::CanvasView;
using tovrin::testing::AppFixture;

namespace {


// Writes config.json under the fixture root so that the window started afterwards uses that
// language. Only fr writes "fr"; any other language writes "en". Call it before f.start().
void in_language(AppFixture& f, tovrin::Language lang) {
    std::ofstream(f.root / "config.json")
        << (lang == tovrin::Language::fr ? R"({"language": "fr"})" : R"({"language": "en"})");
}

// The box of the ring drawn on the canvas, if any.
std::optional<tovrin::draw::Bounds> ring_of(const CanvasView* canvas) {
    // The box stays empty unless some item tagged focus_ring is a polygon with at least one point.
    // If several are, the last one listed overwrites the others.
    std::optional<tovrin::draw::Bounds> box;
    for (const auto& item : canvas->list().items()) {
        if (!item.has_tag("focus_ring")) continue;
        const auto* poly = std::get_if<tovrin::draw::Polygon>(&item.shape);
        if (!poly || poly->points.empty()) continue;
        // Start from the first point and widen the box for each point. For example, points (2,3),
        // (10,1) and (5,8) give x1=2, y1=1, x2=10, y2=8.
        tovrin::draw::Bounds b{poly->points[0].x, poly->points[0].y, poly->points[0].x, poly->points[0].y};
        for (const auto& p : poly->points) {
            b.x1 = std::min(b.x1, p.x), b.y1 = std::min(b.y1, p.y);
            b.x2 = std::max(b.x2, p.x), b.y2 = std::max(b.y2, p.y);
        }
        box = b;
    }
    return box;
}

// Whether the ring goes round this button (and so round no other).
bool rings(const CanvasView* canvas, const std::optional<tovrin::draw::Bounds>& button) {
    // The ring must enclose the button's box and be less than 10 wider than it, so a ring round
    // the whole panel or round a wider neighbour fails. For example, a button at x 100..180 (width
    // 80) passes with a ring at 96..184 (width 88 < 90) and fails with one at 90..200 (width 110).
    const auto ring = ring_of(canvas);
    return ring && button && ring->x1 <= button->x1 && ring->y1 <= button->y1 && ring->x2 >= button->x2 &&
           ring->y2 >= button->y2 && ring->x2 - ring->x1 < button->x2 - button->x1 + 10;
}

// A fake registry holding a DirectX version value and EnableLUA set to 1. The diagnostic test
// assigns it to f.registry before start().
std::shared_ptr<tovrin::testing::FakeRegistry> windows_machine() {
    auto reg = std::make_shared<tovrin::testing::FakeRegistry>();
    reg->set("SOFTWARE\\Microsoft\\DirectX", "Version", std::string("4.09.00.0904"));
    reg->set("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA", std::uint64_t{1});
    return reg;
}

}  // namespace

// Tab rings the delay, then the button, then leaves; Space on the delay opens the choices, which
// the arrows walk; Space on the button asks first and, answered no, starts nothing.
TEST(KeyboardAccessMore, ShutdownPanelIsWalkedAndPressedFromTheKeyboard) {
    AppFixture f("keys_shutdown");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    auto* panel = w.page_as<tovrin::gui::DashboardPage>("accueil")->shutdown_canvas();
    ASSERT_NE(panel, nullptr);
    auto& state = f.shutdown().state();
    // StrongFocus makes the canvas a stop for both Tab and a click.
    EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(ring_of(panel)) << "no ring without focus";

    // The focus reason matters: Tab focus shows the ring, while a mouse or window-activation
    // reason does not.
    panel->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(rings(panel, state.shutdown_choice_bounds));
    EXPECT_EQ(panel->accessibleName(), "Délai avant l'arrêt : 1 heure");
    EXPECT_EQ(panel->accessibleDescription(), "Arrêt programmé");
    // Inside the panel, Tab moves between its drawn buttons, so the Qt focus widget stays the
    // panel itself.
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel) << "Tab goes to the button first";
    EXPECT_TRUE(rings(panel, state.shutdown_program_bounds));
    EXPECT_EQ(panel->accessibleName(), "Programmer l'arrêt");
    // Left and Right move the ring between the delay and the button. Left on the delay is clamped
    // rather than wrapping.
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_TRUE(rings(panel, state.shutdown_choice_bounds));
    QTest::keyClick(panel, Qt::Key_Left);  // the first stays the first, and the focus stays here
    EXPECT_EQ(QApplication::focusWidget(), panel);
    EXPECT_TRUE(rings(panel, state.shutdown_choice_bounds));
    // Right returns to the button, so the following Tab starts from the last button.
    QTest::keyClick(panel, Qt::Key_Right);
    QTest::keyClick(panel, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, panel) << "Tab past the button leaves the panel";
    EXPECT_FALSE(ring_of(panel));
    ASSERT_NE(next, nullptr);
    // Backtab from the next widget re-enters the panel on its last button, not its first.
    QTest::keyClick(next, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), panel);
    EXPECT_TRUE(rings(panel, state.shutdown_program_bounds)) << "Shift+Tab comes back on the last button";

    // The delay: Space opens the choices at the one shown; Down and Enter take the next.
    QTest::keyClick(panel, Qt::Key_Up);
    // Space on the delay records "choice" as the pressed part and opens the QMenu named
    // shutdown_menu as a child of the panel.
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_EQ(state.shutdown_pressed, "choice");
    auto* menu = panel->findChild<QMenu*>("shutdown_menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), "1 heure");
    // The active action starts at the delay shown ("1 heure"), so one Down followed by Return
    // selects the next entry.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(state.shutdown_choice_var, "2 heures");
    // Let the fake clock run and refocus before reading the name, which then reflects the new
    // choice.
    f.advance(130);
    panel->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(panel->accessibleName(), "Délai avant l'arrêt : 2 heures");

    // The button: asked, answered no, nothing runs.
    f.dialogs->answer(false);
    QTest::keyClick(panel, Qt::Key_Tab);
    QTest::keyClick(panel, Qt::Key_Return);
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].message, "Programmer l'extinction forcée du PC dans 2 heures ?");
    // No runner call means no shutdown command was started after the refusal.
    EXPECT_TRUE(f.runner->calls().empty());
    EXPECT_EQ(state.shutdown_pressed, "program");
}

TEST(KeyboardAccessMore, ShutdownPanelNamesInBothLanguages) {
    struct Case {
        tovrin::Language lang;
        const char* choice;
        const char* program;
        const char* cancel;
        const char* group;
    };
    // The English case expects the delay value to stay "1 heure"; only the label around it
    // changes.
    for (const Case c :
         {Case{tovrin::Language::fr, "Délai avant l'arrêt : 1 heure", "Programmer l'arrêt",
               "Annuler l'arrêt programmé", "Arrêt programmé"},
          Case{tovrin::Language::en, "Delay before shutdown: 1 heure", "Schedule the shutdown",
               "Cancel the scheduled shutdown", "Scheduled shutdown"}}) {
        AppFixture f(c.lang == tovrin::Language::fr ? "keys_shut_fr" : "keys_shut_en");
        in_language(f, c.lang);
        auto& w = f.start();
        tovrin::testing::activate_window(&w);
        auto* panel = w.page_as<tovrin::gui::DashboardPage>("accueil")->shutdown_canvas();
        ASSERT_NE(panel, nullptr);
        panel->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(panel->accessibleName(), QString::fromUtf8(c.choice));
        EXPECT_EQ(panel->accessibleDescription(), QString::fromUtf8(c.group));
        QTest::keyClick(panel, Qt::Key_Tab);
        EXPECT_EQ(panel->accessibleName(), QString::fromUtf8(c.program));
        // With "Annuler" chosen the button aborts, and says so.
        f.shutdown().state().shutdown_choice_var = std::string(tovrin::SHUTDOWN_CANCEL);
        w.page_as<tovrin::gui::DashboardPage>("accueil")->draw_shutdown_panel();
        EXPECT_EQ(panel->accessibleName(), QString::fromUtf8(c.cancel));
    }
}

// The UAC card's two buttons, then the rows; a row's Space runs its action (DirectX: the page).
TEST(KeyboardAccessMore, DiagnosticCardsAreWalkedAndPressed) {
    struct Case {
        tovrin::Language lang;
        const char* off;
        const char* on;
        const char* download;
    };
    for (const Case c : {Case{tovrin::Language::fr, "Désactiver l’UAC", "Activer l’UAC", "Télécharger"},
                         Case{tovrin::Language::en, "Disable UAC", "Enable UAC", "Download"}}) {
        AppFixture f(c.lang == tovrin::Language::fr ? "keys_diag_fr" : "keys_diag_en");
        in_language(f, c.lang);
        // The registry has to be replaced before start() so that the diagnostic page reads these
        // values.
        f.registry = windows_machine();
        auto& w = f.start();
        w.resize(1280, 800);
        tovrin::testing::activate_window(&w);
        // Move past 850 ms, one of the startup delays, and run the worker jobs before opening the
        // page, so its rows are filled.
        f.advance(850);
        f.run_workers();
        w.show_page("sante");
        f.advance(20);
        QCoreApplication::processEvents();
        auto* page = w.page_as<tovrin::gui::DiagnosticPage>("sante");
        ASSERT_NE(page, nullptr);
        CanvasView* uac = page->uac_card();
        ASSERT_NE(uac, nullptr);
        ASSERT_FALSE(page->rows().empty());

        // The UAC card's first drawn button is Disable and Tab moves to Enable. Both are on the
        // same canvas, so only the name changes.
        uac->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(uac->accessibleName(), QString::fromUtf8(c.off));
        QTest::keyClick(uac, Qt::Key_Tab);
        EXPECT_EQ(uac->accessibleName(), QString::fromUtf8(c.on));
        // Enable: asked first; answered no, nothing changes.
        f.dialogs->answer(false);
        // Space on Enable shows a question. Answered no, nothing else is asserted to happen.
        QTest::keyClick(uac, Qt::Key_Space);
        ASSERT_EQ(f.dialogs->shown.size(), 1u);
        EXPECT_EQ(f.dialogs->shown[0].kind, "question");
        f.advance(130);

        // Tab from the card's last button leaves it for the first diagnostic row, which is
        // DirectX.
        QTest::keyClick(uac, Qt::Key_Tab);
        CanvasView* directx = page->rows()[0];
        EXPECT_EQ(QApplication::focusWidget(), directx);
        EXPECT_EQ(directx->accessibleName(), "DirectX");
        EXPECT_EQ(directx->accessibleDescription(), QString::fromUtf8(c.download));
        EXPECT_TRUE(directx->focus_ring_shown());
        // Space runs the row's action. For DirectX that opens the download address, which the
        // fixture records in f.opened.
        QTest::keyClick(directx, Qt::Key_Space);
        EXPECT_EQ(f.opened, std::vector<std::string>{std::string(tovrin::DIRECTX_DOWNLOAD_URL)});
        QTest::keyClick(directx, Qt::Key_Tab);
        ASSERT_GE(page->rows().size(), 2u);
        EXPECT_EQ(QApplication::focusWidget(), page->rows()[1]);
        // Every row must be a Tab stop with a non-empty name, not just the two walked above.
        for (const auto& row : page->rows()) {
            EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus);
            EXPECT_FALSE(row->accessibleName().isEmpty());
        }
    }
}

// An "Ouvrir" launcher opens its window from Space; Tab goes on from the last launcher to the
// context menu card, whose three buttons it walks; Enter on "Activer" asks first.
TEST(KeyboardAccessMore, AdvancedToolsLaunchersAndTheContextMenuCard) {
    AppFixture f("keys_advanced");
    auto registry = std::make_shared<tovrin::testing::FakeRegistry>();
    f.registry = registry;
    auto& w = f.start();
    w.resize(1300, 900);
    tovrin::testing::activate_window(&w);
    w.show_page("avances");
    auto* page = w.page_as<tovrin::gui::AdvancedToolsPage>("avances");
    ASSERT_NE(page, nullptr);
    // These rows are built from the same context as the page's, so matching sizes let index i pair
    // a row with page->rows()[i].
    const auto rows = tovrin::advanced_tool_rows(w.context().draw, w.context().host());
    ASSERT_EQ(rows.size(), page->rows().size());
    std::optional<std::size_t> window_row, last_enabled;
    // last_enabled ends as the highest enabled index. window_row is the first internal-tool row
    // whose lowercased command has a window opener.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (page->rows()[i]->isEnabled()) last_enabled = i;
        const std::string key = tovrin::to_lower_ascii(rows[i].command);
        if (!window_row && tovrin::is_internal_tool_command(rows[i].command) && tovrin::gui::tool_window_opener(key))
            window_row = i;
    }
    ASSERT_TRUE(window_row && last_enabled);

    CanvasView* launcher = page->rows()[*window_row];
    EXPECT_EQ(launcher->accessibleName().toStdString(), rows[*window_row].title);
    EXPECT_EQ(launcher->accessibleDescription(), "Ouvrir");
    launcher->setFocus(Qt::TabFocusReason);
    // Space on the launcher opens its tool window, which is then found by the same lowercased key.
    QTest::keyClick(launcher, Qt::Key_Space);
    const std::string key = tovrin::to_lower_ascii(rows[*window_row].command);
    QWidget* opened = tovrin::gui::find_tool_window(w.context(), key);
    ASSERT_NE(opened, nullptr) << key;
    // Close it, flush the deferred deletes so the window is really gone, then reactivate the main
    // window so later keys reach it.
    opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tovrin::testing::activate_window(&w);

    CanvasView* card = page->classic_menu_card();
    ASSERT_NE(card, nullptr);
    CanvasView* last = page->rows()[*last_enabled];
    // Tab from the last enabled launcher has to land on the classic menu card, which comes after
    // the rows in the Tab order.
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    const auto& bounds = page->classic_menu_action_bounds();
    // Each entry pairs an action with its drawn box. The ring check uses the box in second.
    ASSERT_EQ(bounds.size(), 3u);
    const char* names[] = {"Activer", "Désactiver", "Redémarrer Explorer"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rings(card, bounds[i].second));
        EXPECT_EQ(card->accessibleName(), QString::fromUtf8(names[i]));
        // Tab only between the three buttons, so focus ends on the third and stays on the card.
        if (i < 2) QTest::keyClick(card, Qt::Key_Tab);
    }
    EXPECT_EQ(card->accessibleDescription(), "Menu clic droit classique Windows 11");
    // Two Backtabs go from the third button back to "Activer".
    QTest::keyClick(card, Qt::Key_Backtab);
    QTest::keyClick(card, Qt::Key_Backtab);
    EXPECT_TRUE(rings(card, bounds[0].second));
    f.dialogs->answer(false);
    // Return on "Activer" shows a question first, answered no here.
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "question");
}

// The clock says the time it shows, to the minute; the tooltip stays what the clock is.
TEST(KeyboardAccessMore, ClockDescriptionFollowsTheMinuteShown) {
    for (const auto lang : {tovrin::Language::fr, tovrin::Language::en}) {
        AppFixture f(lang == tovrin::Language::fr ? "keys_clock_fr" : "keys_clock_en");
        in_language(f, lang);
        auto& w = f.start();
        tovrin::testing::activate_window(&w);
        // After the first 600 ms the clock still shows the starting minute.
        f.advance(600);
        CanvasView* clock = w.frame().clock;
        const bool fr = lang == tovrin::Language::fr;
        EXPECT_EQ(clock->accessibleDescription(), fr ? "Il est 10:00, le 15/12/2026" : "It is 10:00 on 15/12/2026");
        EXPECT_EQ(clock->toolTip(), fr ? "Heure et date de cet ordinateur" : "This computer's time and date");
        // The stepping clock moves one second a reading: a minute goes by within 60 ticks.
        f.advance(31000);
        EXPECT_EQ(clock->accessibleDescription(), fr ? "Il est 10:01, le 15/12/2026" : "It is 10:01 on 15/12/2026");
    }
}

// The E-mail page's "+" button, which shows below nine rows, shows only a sign: its name says
// what it does. Space on a row's Remove brings it, as a click does.
TEST(KeyboardAccessMore, EmailAddButtonHasANameInBothLanguages) {
    for (const auto lang : {tovrin::Language::fr, tovrin::Language::en}) {
        AppFixture f(lang == tovrin::Language::fr ? "keys_email_fr" : "keys_email_en");
        in_language(f, lang);
        auto& w = f.start();
        // This test shows the window without activating it. Space is sent straight to the focused
        // Remove canvas.
        w.show();
        w.show_page("outils");
        f.advance(20);
        QWidget* page = w.page("outils");
        ASSERT_NE(page, nullptr);
        const auto removes = page->findChildren<CanvasView*>("email_remove");
        ASSERT_FALSE(removes.isEmpty());
        // Space on the last row's Remove removes a row, as a click does, which brings back the "+"
        // button.
        removes.back()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(removes.back(), Qt::Key_Space);
        QCoreApplication::processEvents();
        CanvasView* add = nullptr;
        // Several email_add canvases may exist. The last one that is not hidden is kept.
        for (auto* button : page->findChildren<CanvasView*>("email_add"))
            if (!button->isHidden()) add = button;
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(add->accessibleName(), lang == tovrin::Language::fr ? "Ajouter une adresse" : "Add an address");
    }
}
