// The Advanced tools page and the tool-window kit.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text/strings.h"
#include "core/tools/advanced_tools.h"
#include "fakes/fake_registry.h"
#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/advanced_tools_page.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/tool_openers.h"
#include "gui/widgets/canvas_view.h"

using tovrin::gui::AdvancedToolsPage;
using tovrin::gui::CanvasView;
using tovrin::testing::AppFixture;
namespace kit = tovrin::gui;

namespace {

bool draws_text(const CanvasView* canvas, const std::string& text) {
    for (const auto& item : canvas->list().items())
        if (const auto* t = std::get_if<tovrin::draw::Text>(&item.shape); t && t->text == text) return true;
    return false;
}

QColor pixel(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

// The page in a window wide enough for the context-menu card's three buttons.
AdvancedToolsPage* wide_advanced_page(AppFixture& f) {
    auto& w = f.start();
    w.resize(1300, 900);
    w.show();
    w.show_page("avances");
    return w.page_as<AdvancedToolsPage>("avances");
}

}  // namespace

TEST(AdvancedToolsPage, FourteenRowsWithUnsetWindowsDimmed) {
    AppFixture f("advanced_rows");
    auto& w = f.start();
    w.show();
    w.show_page("avances");
    auto* page = w.page_as<AdvancedToolsPage>("avances");
    ASSERT_NE(page, nullptr);
    const auto rows = tovrin::advanced_tool_rows(w.context().draw, w.context().host());
    ASSERT_EQ(page->rows().size(), 14u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CanvasView* row = page->rows()[i];
        EXPECT_TRUE(draws_text(row, rows[i].title)) << rows[i].title;
        EXPECT_TRUE(draws_text(row, rows[i].badge));
        const bool internal = tovrin::is_internal_tool_command(rows[i].command);
        const bool has_window = static_cast<bool>(tovrin::gui::tool_window_opener(rows[i].command));
        EXPECT_EQ(row->isEnabled(), !internal || has_window) << rows[i].command;
    }
    EXPECT_TRUE(draws_text(page->rows()[4], "GD"));  // initials disc, no brand icon
    // Without a registry there is no context-menu card.
    EXPECT_EQ(page->classic_menu_card(), nullptr);
    EXPECT_EQ(w.page("avances")->findChild<CanvasView*>("classic_menu_card"), nullptr);

    // A dimmed row takes no press.
    for (std::size_t i = 7; i < 14; ++i) {
        if (page->rows()[i]->isEnabled()) continue;
        QTest::mousePress(page->rows()[i], Qt::LeftButton, {}, QPoint(30, 30));
    }
    EXPECT_TRUE(f.dialogs->shown.empty());
    EXPECT_TRUE(f.runner->calls().empty());
}

TEST(AdvancedToolsPage, ContextMenuCardFollowsTheRegistry) {
    AppFixture f("advanced_card");
    auto registry = std::make_shared<tovrin::testing::FakeRegistry>();
    f.registry = registry;
    auto* page = wide_advanced_page(f);
    CanvasView* card = page->classic_menu_card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(draws_text(card, "Menu Windows 11 moderne"));
    ASSERT_EQ(page->classic_menu_action_bounds().size(), 3u);

    const auto enable = *page->classic_menu_action_bounds()[0].second;
    f.dialogs->answer(false);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(int(enable.x1 + 10), int(enable.y1 + 10)));
    EXPECT_TRUE(registry->key_exists(tovrin::RegistryHive::current_user,
                                     std::string(tovrin::CLASSIC_CONTEXT_MENU_INPROC_KEY), tovrin::RegistryView::view_64));
    EXPECT_TRUE(draws_text(card, "Menu classique activé"));
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "question");

    // A change made elsewhere shows at the next redraw.
    registry->delete_key(tovrin::RegistryHive::current_user, std::string(tovrin::CLASSIC_CONTEXT_MENU_INPROC_KEY),
                         tovrin::RegistryView::view_64);
    f.advance(130);
    EXPECT_TRUE(draws_text(card, "Menu Windows 11 moderne"));
    // A click beside the buttons does nothing.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_EQ(f.dialogs->shown.size(), 1u);
}

// The restart button leaves the Explorer kill to a worker; a kill that hangs is reported once
// it has timed out.
TEST(AdvancedToolsPage, RestartButtonRunsTheKillOffTheClick) {
    AppFixture f("advanced_restart");
    f.registry = std::make_shared<tovrin::testing::FakeRegistry>();
    f.runner->on(tovrin::explorer_kill_argv(""), tovrin::testing::timed_out());
    f.runner->on(tovrin::explorer_start_argv(""), tovrin::testing::exited(0));
    auto* page = wide_advanced_page(f);
    CanvasView* card = page->classic_menu_card();
    ASSERT_NE(card, nullptr);
    std::optional<tovrin::draw::Bounds> restart;
    for (const auto& [key, bounds] : page->classic_menu_action_bounds())
        if (key == "restart") restart = bounds;
    ASSERT_TRUE(restart);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(int(restart->x1 + 10), int(restart->y1 + 10)));
    EXPECT_TRUE(f.runner->calls().empty());
    EXPECT_TRUE(f.dialogs->shown.empty());
    f.run_workers();
    const auto calls = f.runner->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].argv, tovrin::explorer_kill_argv(""));
    EXPECT_EQ(calls[0].options.timeout_seconds, tovrin::EXPLORER_KILL_TIMEOUT_S);
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].message, "Impossible de redémarrer Explorer.\n\nPas de réponse à temps.");
}

namespace {

// A window of the kit, as the later tool windows build theirs.
QWidget* open_test_window(tovrin::gui::GarrowApp& app, int& builds) {
    const tovrin::gui::PageContext& ctx = app.context();
    return kit::open_tool_window(ctx, "test_tool", [&ctx, &builds] {
        ++builds;
        const kit::ToolWindow parts = kit::_window(ctx, "Essai", "Fenêtre de test", 920);
        auto* layout = new QVBoxLayout(parts.content);
        layout->addWidget(kit::_entry(parts.content));
        layout->addWidget(kit::_tree(parts.content, {"name", "state"}, {{"name", "Nom"}, {"state", "État"}}, {{"name", 200}}));
        layout->addWidget(kit::_button(ctx, parts.content, "Actualiser", [] {}));
        return parts.window;
    });
}

}  // namespace

TEST(ToolKitWindow, OneWindowOfAKindThatARebuildCloses) {
    AppFixture f("tool_window");
    auto& w = f.start();
    w.show();
    int builds = 0;
    QPointer<QWidget> first = open_test_window(w, builds);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &w);
    EXPECT_EQ(first->windowTitle().toStdString(), "Tovrin — Essai");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const auto g = tovrin::extra_tools::tool_window_geometry(920, std::nullopt, screen.width(), screen.height());
    EXPECT_EQ(first->size(), QSize(g.width, g.height));

    auto* other = new QWidget(nullptr);  // something else in front
    other->show();
    QWidget* again = open_test_window(w, builds);
    EXPECT_EQ(again, first.data());
    EXPECT_EQ(builds, 1);
    delete other;

    auto* tree = first->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->headerItem()->text(1).toStdString(), "État");
    EXPECT_EQ(tree->columnWidth(0), 200);
    EXPECT_EQ(tree->columnWidth(1), 140);
    EXPECT_FALSE(tree->rootIsDecorated());

    // Grown to what the caller put in on the window's next turn, by the kit's rule.
    QWidget* shell = first->findChild<QWidget*>("tool_shell");
    ASSERT_NE(shell, nullptr);
    const QSize wanted = shell->sizeHint();
    const auto fit = tovrin::extra_tools::fit_tool_window(g, wanted.width(), wanted.height(), screen.width(), screen.height());
    f.advance(0);
    EXPECT_EQ(first->size(), QSize(fit.width, fit.height));

    // A worker's result reaches the window while it is open, and is dropped once it is gone.
    int delivered = 0;
    kit::run_for_window(w.context(), first, [] { return 7; }, [&delivered](int v) { delivered += v; });
    f.run_workers();
    EXPECT_EQ(delivered, 7);
    kit::run_for_window(w.context(), first, [] { return 5; }, [&delivered](int v) { delivered += v; });

    w.switch_theme();  // light main window; the rebuild closes every tool window
    EXPECT_FALSE(first);
    f.run_workers();
    EXPECT_EQ(delivered, 7);
    EXPECT_EQ(kit::find_tool_window(w.context(), "test_tool"), nullptr);

    // Still dark after the switch to light.
    QPointer<QWidget> reopened = open_test_window(w, builds);
    EXPECT_EQ(builds, 2);
    reopened->resize(920, 568);
    EXPECT_EQ(pixel(reopened, 5, 5), QColor("#111318"));
}

TEST(ToolKitWindow, DisabledButtonIgnoresPresses) {
    AppFixture f("tool_button");
    auto& w = f.start();
    int presses = 0;
    auto* button = kit::_button(w.context(), &w, "Lancer", [&presses] { ++presses; }, std::string(tovrin::extra_tools::GREEN), 13);
    EXPECT_EQ(button->width(), 106);
    EXPECT_EQ(button->height(), 38);
    button->set_enabled(false);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 19));
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(button->look().pressed);
    button->set_enabled(true);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 19));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(button->look().pressed);
    // The pressed look lasts 120 ms of the window's time.
    f.advance(119);
    EXPECT_TRUE(button->look().pressed);
    f.advance(1);
    EXPECT_FALSE(button->look().pressed);
    // A button gone before its release is left alone.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 19));
    delete button;
    f.advance(120);
    EXPECT_EQ(presses, 2);
}

// Two presses on a launcher: a second window of its kind, except the IP configuration, whose
// one window comes back. Every window belongs to the main window and goes with the rebuild.
TEST(AdvancedToolsPage, TwoPressesOpenTwoWindowsButOneForTheIpConfiguration) {
    AppFixture f("launch_twice");
    auto& w = f.start();
    w.show();
    w.show_page("avances");
    auto* page = w.page_as<AdvancedToolsPage>("avances");
    ASSERT_NE(page, nullptr);
    const auto rows = tovrin::advanced_tool_rows(w.context().draw, w.context().host());
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string key = tovrin::to_lower_ascii(rows[i].command);
        if (!tovrin::is_internal_tool_command(rows[i].command) || !kit::tool_window_opener(key)) continue;
        SCOPED_TRACE(key);
        QTest::mousePress(page->rows()[i], Qt::LeftButton, {}, QPoint(30, 30));
        QPointer<QWidget> first = kit::find_tool_window(w.context(), key);
        ASSERT_TRUE(first);
        QTest::mousePress(page->rows()[i], Qt::LeftButton, {}, QPoint(30, 30));
        const std::vector<QWidget*> open = kit::find_tool_windows(w.context(), key);
        seen[key] = open.size();
        EXPECT_TRUE(first);
        if (key == tovrin::gui::IP_CONFIG_WINDOW_KEY) {
            EXPECT_EQ(open, std::vector<QWidget*>{first.data()});
        } else {
            ASSERT_EQ(open.size(), 2u);
            EXPECT_EQ(open[0], first.data());
            EXPECT_NE(kit::tool_panel<QWidget>(open[0]), kit::tool_panel<QWidget>(open[1]));
        }
        f.advance(0);  // placed beside the first, not on it
        if (open.size() == 2) EXPECT_NE(open[1]->pos(), open[0]->pos());
        for (QWidget* window : open) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->parentWidget(), &w);
            ASSERT_NE(window->windowHandle(), nullptr);
            EXPECT_EQ(window->windowHandle()->transientParent(), w.windowHandle());
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, std::size_t>{{"__cleanup__", 2},
                                                        {"__ip_config__", 1},
                                                        {"__network_devices__", 2},
                                                        {"__pdf_tools__", 2},
                                                        {"__speed_test__", 2},
                                                        {"__startup_manager__", 2},
                                                        {"__windows_update__", 2}}));
    w.switch_theme();
    for (const auto& [key, count] : seen) EXPECT_TRUE(kit::find_tool_windows(w.context(), key).empty()) << key;
}

// Every tool window keeps 21 px between its card's border and what it holds, on each side.
TEST(ToolKitWindow, EveryToolWindowHasItsInnerMargin) {
    AppFixture f("tool_margins");
    auto& w = f.start();
    w.show();
    int checked = 0;
    for (const auto& [key, open] : kit::tool_window_openers()) {
        SCOPED_TRACE(key);
        open(w.context());
        f.advance(0);  // grown to its content
        QWidget* window = kit::find_tool_window(w.context(), key);
        ASSERT_NE(window, nullptr);
        QWidget* panel = window->findChild<QWidget*>(kit::TOOL_PANEL_NAME);
        ASSERT_NE(panel, nullptr);
        QWidget* content = panel->parentWidget();
        // The panel is the content's first child widget, 21 px in from the border's inner edge.
        EXPECT_EQ(content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0), panel);
        const int m = tovrin::extra_tools::S3;
        EXPECT_EQ(panel->geometry(), content->contentsRect().adjusted(m, m, -m, -m));
        // Nothing the panel holds reaches into the margin.
        EXPECT_TRUE(panel->rect().contains(panel->childrenRect()));
        ++checked;
        window->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(checked, 7);
}

// A later window of a kind steps down and right, within the screen, and starts over every fifth.
TEST(ToolKitWindow, LaterWindowsOfAKindStepAside) {
    const tovrin::extra_tools::ToolWindowGeometry g{100, 80, 900, 560, 760, 500};
    struct Case {
        int index, screen_w, screen_h, x, y;
    };
    for (const Case& c : {Case{0, 1920, 1080, 100, 80}, Case{1, 1920, 1080, 134, 114}, Case{4, 1920, 1080, 236, 216},
                          Case{5, 1920, 1080, 100, 80}, Case{3, 1100, 700, 200, 140}, Case{2, 960, 600, 100, 80}}) {
        const auto out = tovrin::extra_tools::cascade_tool_window(g, c.index, c.screen_w, c.screen_h);
        EXPECT_EQ(std::make_pair(out.x, out.y), std::make_pair(c.x, c.y)) << c.index << " on " << c.screen_w;
        EXPECT_EQ(std::make_pair(out.width, out.height), std::make_pair(g.width, g.height));
    }
}
