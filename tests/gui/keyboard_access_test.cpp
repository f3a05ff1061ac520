// The program from the keyboard and for a screen reader: the page buttons, the focus ring, the
// canvas buttons pressed with Space, Esc on tool windows, Ctrl+F, the names Orca reads and the
// sort arrows.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/look/navigation.h"
#include "core/monitoring/dashboard.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/processes/process_feature.h"
#include "gui/app/window_frame.h"
#include "gui/app_fixture.h"
#include "gui/keyboard_test_support.h"
#include "gui/processes/processes_page.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/tool_openers.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/soft_button.h"

using tovrin::testing::AppFixture;
using tovrin::testing::FakeProcessSource;

namespace {

std::string key_of(std::size_t i) { return std::string(tovrin::PAGES()[i].key); }

// Whether any pixel of the view's picture is colour c.
bool shows_color(QWidget* view, const QColor& c) {
    const QImage image = view->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == c) return true;
    return false;
}


}  // namespace

// Tab reaches the page buttons; Up and Down move the focus without opening; Enter opens.
TEST(KeyboardAccess, SidebarIsWalkedWithTheArrowsAndOpensWithEnter) {
    AppFixture f("keys_nav");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    ASSERT_GE(tovrin::PAGES().size(), 3u);
    tovrin::gui::CanvasView* first = w.frame().nav_button(key_of(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->focusPolicy(), Qt::StrongFocus);
    // Tab from the first button goes to the next page button, not into the page.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.frame().nav_button(key_of(1)));

    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(first->focus_ring_shown());
    QTest::keyClick(first, Qt::Key_Up);  // the top stays the top
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    tovrin::gui::CanvasView* third = w.frame().nav_button(key_of(2));
    EXPECT_EQ(QApplication::focusWidget(), third);
    EXPECT_TRUE(third->focus_ring_shown());
    EXPECT_FALSE(first->focus_ring_shown());
    EXPECT_EQ(w.active_page(), key_of(0)) << "walking past a page does not open it";
    // The ring is the accent colour of the palette, painted round the focused button only.
    const QColor accent(QString::fromStdString(w.context().draw.color("accent")));
    EXPECT_TRUE(shows_color(third, accent));
    EXPECT_FALSE(shows_color(w.frame().nav_button(key_of(1)), accent));

    QTest::keyClick(third, Qt::Key_Return);
    EXPECT_EQ(w.active_page(), key_of(2));
    QTest::keyClick(third, Qt::Key_End);
    auto* last = w.frame().nav_button(key_of(tovrin::PAGES().size() - 1));
    EXPECT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Space);
    EXPECT_EQ(w.active_page(), key_of(tovrin::PAGES().size() - 1));
}

// A click gives focus without the ring; a key shows it.
TEST(KeyboardAccess, FocusRingIsForTheKeyboard) {
    AppFixture f("keys_ring");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    tovrin::gui::CanvasView* toggle = w.frame().language_toggle;
    // A click, or the focus a window gives its first widget when it opens: no ring.
    for (const Qt::FocusReason given : {Qt::MouseFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        toggle->clearFocus();
        toggle->setFocus(given);
        EXPECT_TRUE(toggle->hasFocus());
        EXPECT_FALSE(toggle->focus_ring_shown()) << int(given);
    }
    QTest::keyClick(toggle, Qt::Key_Shift);
    EXPECT_TRUE(toggle->focus_ring_shown());
    toggle->clearFocus();
    toggle->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(toggle->focus_ring_shown());
}

TEST(KeyboardAccess, SpacePressesAFocusedCanvasButtonOnceLikeTheMouse) {
    AppFixture f("keys_space");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    int runs = 0;
    auto* button = tovrin::gui::_soft_button(&w, *w.context().workers, *w.context().draw.palette, "Go", "#3b82f6",
                                             [&runs] { ++runs; });
    button->show();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->accessibleName(), "Go");
    std::vector<std::string> heard;
    button->on_release = [&heard](double x, double y) {
        heard.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(heard, std::vector<std::string>{"46,14"}) << "the release follows the press, at the middle";
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(runs, 2);
    // A held key presses once; with Ctrl it is not a press.
    QTest::keyPress(button, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(button, &repeat);
    QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(runs, 3);

    // A toggle pressed from the keyboard switches the language, as a click does.
    const auto before = w.state().lang;
    w.frame().language_toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.frame().language_toggle, Qt::Key_Space);
    f.advance(0);
    EXPECT_NE(w.state().lang, before);
}

// Every tool window closes with Esc, wherever its focus is.
TEST(KeyboardAccess, EscClosesEveryToolWindow) {
    AppFixture f("keys_esc");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    int closed = 0;
    for (const auto& [key, open] : tovrin::gui::tool_window_openers()) {
        open(w.context());
        f.advance(0);
        QWidget* window = tovrin::gui::find_tool_window(w.context(), key);
        ASSERT_NE(window, nullptr) << key;
        tovrin::testing::activate_window(window);
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(tovrin::gui::find_tool_window(w.context(), key), nullptr) << key << " stays open";
        ++closed;
    }
    EXPECT_GE(closed, 7);
}

// What a screen reader says for the controls the Home page shows, in the window's language.
TEST(KeyboardAccess, HomeControlsHaveNamesInTheUsersLanguage) {
    struct Case {
        tovrin::Language lang;
        const char* internet;
        const char* theme;
        const char* language;
        const char* clock_tip;
    };
    for (const Case c : {Case{tovrin::Language::fr, "Interrupteur Internet", "Thème", "Langue",
                              "Heure et date de cet ordinateur"},
                         Case{tovrin::Language::en, "Internet switch", "Theme", "Language",
                              "This computer's time and date"}}) {
        AppFixture f(c.lang == tovrin::Language::fr ? "keys_names_fr" : "keys_names_en");
        std::ofstream(f.root / "config.json")
            << (c.lang == tovrin::Language::fr ? R"({"language": "fr"})" : R"({"language": "en"})");
        auto& w = f.start();
        QWidget* home = w.page("accueil");
        ASSERT_NE(home, nullptr);
        auto* internet = home->findChild<tovrin::gui::CanvasView*>("network_card");
        ASSERT_NE(internet, nullptr);
        EXPECT_EQ(internet->accessibleName(), QString::fromUtf8(c.internet));
        EXPECT_FALSE(internet->accessibleDescription().isEmpty());
        EXPECT_EQ(internet->focusPolicy(), Qt::StrongFocus);
        for (const auto& info : tovrin::METRIC_CARDS()) {
            auto* card = home->findChild<tovrin::gui::CanvasView*>(QString::fromUtf8("metric_") +
                                                                   QString::fromUtf8(info.key.data(), info.key.size()));
            ASSERT_NE(card, nullptr) << info.key;
            EXPECT_FALSE(card->accessibleName().isEmpty()) << info.key;
        }
        const auto& frame = w.frame();
        EXPECT_EQ(frame.theme_toggle->accessibleName(), QString::fromUtf8(c.theme));
        EXPECT_EQ(frame.language_toggle->accessibleName(), QString::fromUtf8(c.language));
        // The icon-only controls say what they are when the pointer rests on them.
        EXPECT_FALSE(frame.theme_toggle->toolTip().isEmpty());
        EXPECT_EQ(frame.theme_toggle->toolTip(), frame.theme_toggle->accessibleDescription());
        EXPECT_FALSE(frame.language_toggle->toolTip().isEmpty());
        EXPECT_EQ(frame.clock->toolTip(), QString::fromUtf8(c.clock_tip));
        EXPECT_FALSE(frame.version_badge->toolTip().isEmpty());
        auto* home_button = frame.nav_button("accueil");
        EXPECT_EQ(home_button->accessibleName().toStdString(), frame.nav_buttons.at("accueil").label);
    }
}

TEST(KeyboardAccess, SpaceOnTheInternetCardPressesTheSwitchItself) {
    AppFixture f("keys_switch");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    auto* internet = w.page("accueil")->findChild<tovrin::gui::CanvasView*>("network_card");
    ASSERT_NE(internet, nullptr);
    ASSERT_TRUE(internet->key_point);
    std::vector<QPointF> pressed;
    auto real = internet->on_press;
    internet->on_press = [&pressed](double x, double y) { pressed.push_back({x, y}); };
    internet->setFocus(Qt::TabFocusReason);
    QTest::keyClick(internet, Qt::Key_Space);
    ASSERT_EQ(pressed.size(), 1u);
    const auto& bounds = w.context().feature<tovrin::DashboardFeature>().state().network_toggle_bounds;
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(bounds->contains(pressed[0].x(), pressed[0].y()));
    internet->on_press = real;
}

TEST(KeyboardAccess, CtrlFFocusesTheProcessSearchWhileItsPageShows) {
    AppFixture f("keys_find");
    auto& w = f.start();
    tovrin::testing::activate_window(&w);
    w.show_page("processus");
    f.advance(20);
    auto* page = w.page_as<tovrin::gui::ProcessesPage>("processus");
    ASSERT_NE(page, nullptr);
    QLineEdit* search = page->search_entry();
    auto* nav = w.frame().nav_button("processus");
    nav->setFocus(Qt::TabFocusReason);
    QTest::keyClick(nav, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    EXPECT_FALSE(page->search_is_placeholder()) << "the placeholder gives way to what is typed";
    QTest::keyClicks(search, "svc");
    EXPECT_EQ(search->text(), "svc");
    // Again: the text is selected, so typing replaces it.
    nav->setFocus(Qt::TabFocusReason);
    QTest::keyClick(nav, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->selectedText(), "svc");

    // On another page it leaves the focus where it is.
    w.show_page("accueil");
    auto* home = w.frame().nav_button("accueil");
    home->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), home);
}

TEST(KeyboardAccess, SortArrowFollowsTheHeadingClicks) {
    AppFixture f("keys_sort");
    f.processes->set_listing(FakeProcessSource::listing_of({{"a.exe", 4096.0}, {"b.exe", 8192.0}}));
    auto& w = f.start();
    w.show();
    w.show_page("processus");
    f.advance(20);
    auto* page = w.page_as<tovrin::gui::ProcessesPage>("processus");
    ASSERT_NE(page, nullptr);
    QHeaderView* header = page->table()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    // Memory, largest first, before any click.
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    auto click = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 6));
    };
    struct Step {
        int section;
        Qt::SortOrder order;
    };
    // Name starts ascending, a second click flips it; PID starts descending (as the rows do).
    for (const Step s : {Step{1, Qt::AscendingOrder}, Step{1, Qt::DescendingOrder}, Step{5, Qt::DescendingOrder},
                         Step{5, Qt::AscendingOrder}}) {
        click(s.section);
        EXPECT_EQ(header->sortIndicatorSection(), s.section);
        EXPECT_EQ(header->sortIndicatorOrder(), s.order) << "section " << s.section;
        const auto& sort = w.context().feature<tovrin::ProcessFeature>().sort_state();
        EXPECT_EQ(sort.process_sort_reverse, s.order == Qt::DescendingOrder);
    }
}

// The cards that act on a press are Tab stops with a name, on every page that has them.
TEST(KeyboardAccess, PressableCardsAreTabStopsWithNames) {
    AppFixture f("keys_cards");
    auto& w = f.start();
    int cards = 0;
    for (const auto& info : tovrin::PAGES()) {
        QWidget* page = w.page(std::string(info.key));
        ASSERT_NE(page, nullptr);
        for (auto* canvas : page->findChildren<tovrin::gui::CanvasView*>()) {
            const QString name = canvas->objectName();
            if (canvas->cursor().shape() != Qt::PointingHandCursor || (!name.startsWith("tool_") && !name.startsWith("remote_"))) continue;
            EXPECT_EQ(canvas->focusPolicy(), Qt::StrongFocus) << name.toStdString();
            EXPECT_FALSE(canvas->accessibleName().isEmpty()) << name.toStdString();
            ++cards;
        }
    }
    EXPECT_GT(cards, 0);
}
