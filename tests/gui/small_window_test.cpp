// The window at the smallest size a screen allows (1180 x 730, and 960 x 540 for 1920 x 1080 at
// 200 %): every page whole or scrolling, nothing drawn over anything else.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/look/geometry.h"
#include "core/look/navigation.h"
#include "gui/app/window_frame.h"
#include "gui/app_fixture.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/tool_openers.h"

using tovrin::testing::AppFixture;

namespace {

bool inside_scroller(const QWidget* w, const QWidget* stop) {
    for (const QWidget* p = w->parentWidget(); p && p != stop; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || dynamic_cast<const tovrin::gui::ScrollFrame*>(p))
            return true;
    return false;
}

// Shown widgets of page that stick out of their parent; what a scroller holds is left to it.
std::vector<std::string> cut_widgets(QWidget* page) {
    std::vector<std::string> cut;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(page) || child->isWindow() || inside_scroller(child, page)) continue;
        if (!child->parentWidget()->rect().contains(child->geometry()))
            cut.push_back(child->objectName().toStdString() + " " + child->metaObject()->className());
    }
    return cut;
}

}  // namespace

TEST(SmallWindow, EveryPageHasTheRoomItAsksForAndScrollsToItsFarCorner) {
    struct Area {
        QSize size;
        bool sideways_allowed;  // 200 %: the page may scroll sideways
    };
    for (const Area area : {Area{{1180, 730}, false}, Area{{960, 540}, true}}) {
        AppFixture f("smallest");
        auto& w = f.start();
        const auto p = tovrin::window_geometry_in(0, 0, area.size.width(), area.size.height());
        w.show();
        w.setMinimumSize(p.min_width, p.min_height);
        w.resize(p.min_width, p.min_height);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.size(), area.size);
        const std::string at = std::to_string(area.size.width()) + "x" + std::to_string(area.size.height());
        for (const auto& info : tovrin::PAGES()) {
            const std::string key(info.key);
            w.show_page(key);
            QCoreApplication::processEvents();
            QWidget* page = w.page(key);
            ASSERT_NE(page, nullptr) << key;
            auto* scroller = w.findChild<QScrollArea*>(QString::fromStdString("scroll_" + key));
            ASSERT_NE(scroller, nullptr) << key;
            EXPECT_TRUE(scroller->isVisible()) << key;
            const QSize need = page->minimumSizeHint();
            EXPECT_GE(page->width(), need.width()) << key << " at " << at;
            EXPECT_GE(page->height(), need.height()) << key << " at " << at;
            const auto cut = cut_widgets(page);
            EXPECT_TRUE(cut.empty()) << key << " at " << at << " cuts " << (cut.empty() ? "" : cut.front());
            if (!area.sideways_allowed)
                EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << key << " scrolls sideways at " << at;
            scroller->ensureVisible(page->width() - 1, page->height() - 1, 1, 1);
            const QPoint corner = page->mapTo(scroller->viewport(), QPoint(page->width() - 1, page->height() - 1));
            EXPECT_TRUE(scroller->viewport()->rect().contains(corner)) << key << " at " << at;
        }
        // The home panels keep the height they are drawn for: the last quick-information row
        // and the fifth process are there to scroll to.
        w.show_page("accueil");
        QCoreApplication::processEvents();
        QWidget* home = w.page("accueil");
        for (const char* name : {"quick_info", "top_processes"}) {
            auto* canvas = home->findChild<tovrin::gui::CanvasView*>(name);
            ASSERT_NE(canvas, nullptr) << name;
            EXPECT_EQ(canvas->height(), canvas->configured_height()) << name << " at " << at;
            EXPECT_TRUE(home->rect().contains(QRect(canvas->mapTo(home, QPoint(0, 0)), canvas->size())))
                << name << " at " << at;
        }
        // Every page button can be scrolled to, and none is narrowed by the bar.
        auto* nav = w.findChild<QScrollArea*>("nav_scroll");
        ASSERT_NE(nav, nullptr);
        auto* last = w.frame().nav_button("assistance");
        ASSERT_NE(last, nullptr);
        nav->ensureWidgetVisible(last, 0, 1);
        QCoreApplication::processEvents();
        const QRect shown(last->mapTo(nav->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(nav->viewport()->rect().contains(shown)) << at;
        EXPECT_GE(last->width(), tovrin::NAV_BUTTON_WIDTH) << at;
    }
}

// Every tool window at its smallest size: its content has the room it asks for, scrolling when
// the window is smaller, and nothing sticks out of its place.
TEST(SmallWindow, EveryToolWindowAtItsSmallestSizeKeepsItsContentWhole) {
    AppFixture f("smallest_tools");
    auto& w = f.start();
    w.show();
    for (const auto& [key, open] : tovrin::gui::tool_window_openers()) {
        open(w.context());
        f.advance(0);  // grown to its content
        QWidget* window = tovrin::gui::find_tool_window(w.context(), key);
        ASSERT_NE(window, nullptr) << key;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(window->geometry())) << key;
        window->resize(window->minimumSize());
        QCoreApplication::processEvents();
        EXPECT_LE(window->minimumWidth(), 760) << key;
        EXPECT_LE(window->minimumHeight(), 500) << key;
        const auto cut = cut_widgets(window);
        EXPECT_TRUE(cut.empty()) << key << " cuts " << (cut.empty() ? "" : cut.front());
        if (auto* scroller = window->findChild<QScrollArea*>("tool_scroll")) {
            QWidget* content = scroller->widget();
            EXPECT_GE(content->width(), content->minimumSizeHint().width()) << key;
            EXPECT_GE(content->height(), content->minimumSizeHint().height()) << key;
        }
        window->close();
        QCoreApplication::processEvents();
    }
}

// A text given one line is cut to it with "…", and the whole text is the tooltip over it.
TEST(SmallWindow, ATextCutToItsLineShowsWholeAsATooltip) {
    tovrin::gui::CanvasView canvas(200, 60, "#222732");
    canvas.list().add(tovrin::draw::one_line(tovrin::draw::make_text(10, 20, "Carte graphique intégrée", "#ffffff",
                                                                     {"Segoe UI", 9, true},
                                                                     tovrin::draw::Anchor::w, 40)),
                      {"cut"});
    canvas.list().add(tovrin::draw::one_line(tovrin::draw::make_text(10, 45, "GPU", "#ffffff", {"Segoe UI", 9, true},
                                                                     tovrin::draw::Anchor::w, 180)),
                      {"whole"});
    canvas.redraw();
    canvas.grab();  // paints
    ASSERT_EQ(canvas.cut_texts().size(), 1u);
    const auto& cut = canvas.cut_texts().front();
    EXPECT_EQ(cut.text.toStdString(), "Carte graphique intégrée");
    EXPECT_LE(cut.rect.width(), 40.5);
    EXPECT_EQ(canvas.tooltip_at(cut.rect.center()).toStdString(), "Carte graphique intégrée");
    EXPECT_TRUE(canvas.tooltip_at(QPointF(12, 45)).isEmpty());  // the text that fits has none
}
