/*
 * Exercises ScrollFrame and ModernVerticalScrollbar in real, shown windows. A frame's inner widget
 * holds fixed-height label rows, the frame's canvas shows part of it, and its drawn bar marks the
 * view as fractions scroll_first..scroll_last of the content height. Wheel events go straight to
 * chosen widgets with a global position. The tests then check which frame moves, judged by
 * inner->y(), and by how much: one visible height per event. They also check the thumb drawn on
 * the bar, resizing, track clicks and thumb drags, and a bar bound to a QTreeView. settle() runs
 * after each geometry change because layouts and redraws happen through the event loop.
 */
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/look/palette.h"
#include "core/draw/scrollbar.h"
#include "gui/widgets/scroll_widgets.h"

using tovrin::gui::ModernVerticalScrollbar;
using tovrin::gui::ScrollFrame;

namespace {

// Every row label is fixed at this height, so a frame's content height is rows * ROW; 20 rows give
// 1000 px.
constexpr int ROW = 50;

// Several rounds, because handling one batch of posted events can post more, such as a resize
// leading to a relayout and then a redraw.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void add_rows(ScrollFrame* frame, int count) {
    // Assumes inner's layout is the QVBoxLayout made in add_frame. Labels are numbered from the
    // layout's current count, so rows added later continue the numbering.
    auto* column = static_cast<QVBoxLayout*>(frame->inner->layout());
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(QString("row %1").arg(column->count()), frame->inner);
        label->setFixedHeight(ROW);
        column->addWidget(label);
    }
}

ScrollFrame* add_frame(QWidget* parent, int rows, const std::string& style = "Panel.TFrame") {
    // The style name picks the frame's background: "Panel.TFrame" draws in the palette's "panel"
    // colour and "Card.TFrame" in "card", as the layout tests check.
    auto* frame = new ScrollFrame(parent, tovrin::DARK_COLORS, style);
    auto* column = new QVBoxLayout(frame->inner);
    // No margins or spacing, so inner's height is exactly rows * ROW, which every expected
    // fraction and offset below relies on.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    add_rows(frame, rows);
    return frame;
}

// A shown window filled by one scroll frame: a 300 x 200 visible area beside its 12-px bar.
struct FrameWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned through Qt parenting by window, and destroyed with it.
    ScrollFrame* frame;

    explicit FrameWindow(int rows = 20, QPoint at = {100, 100}) {
        window->setGeometry(at.x(), at.y(), 312, 200);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        frame = add_frame(window.get(), rows);
        layout->addWidget(frame);
        window->show();
        // Wheel routing and the bar follow the shown geometry: the window must be mapped,
        // which no scheduler can stand in for (the same for every window below).
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    QLabel* label(int i) const { return frame->inner->findChildren<QLabel*>().at(i); }
};

// In global coordinates, which is what wheel() takes and what frames test the pointer against.
QPointF centre_of(QWidget* w) { return w->mapToGlobal(QPointF(w->width() / 2.0, w->height() / 2.0)); }

// Whether some handler took the event.
bool wheel(QWidget* receiver, const QPointF& global, int delta) {
    // The event carries only a vertical angle delta. Sending it straight to receiver bypasses Qt's
    // own hit-testing, so which frame scrolls is decided by the frame code from the global
    // position.
    QWheelEvent e(receiver->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &e);
    // After sendEvent, false means no handler accepted the event and it would pass on.
    return e.isAccepted();
}

// Returns the first item tagged "thumb" as a Line, or nullptr when the bar draws no thumb, as
// happens when the content fits.
const tovrin::draw::Line* thumb_of(tovrin::gui::CanvasView* bar) {
    const auto items = bar->list().with_tag("thumb");
    return items.empty() ? nullptr : std::get_if<tovrin::draw::Line>(&items.front()->shape);
}

}  // namespace

TEST(ScrollFrameWheel, StepsOneVisibleHeightFromItsWidgetsAndFromChildrenOfInner) {
    FrameWindow w;
    ASSERT_EQ(w.frame->canvas()->size(), QSize(300, 200));
    ASSERT_EQ(w.frame->inner->height(), 20 * ROW);
    const QPointF at = centre_of(w.frame->canvas());
    // The same wheel must work whether it lands on a row label, on inner, on the canvas or on the
    // frame itself.
    QWidget* receivers[] = {w.label(3), w.frame->inner, w.frame->canvas(), w.frame};
    for (QWidget* receiver : receivers) {
        SCOPED_TRACE(receiver->metaObject()->className());
        EXPECT_TRUE(wheel(receiver, at, -120));
        // One event moves by one visible height, 200 px. That gives first = 200/1000 = 0.2 and
        // last = 400/1000 = 0.4.
        EXPECT_EQ(w.frame->inner->y(), -200);
        EXPECT_DOUBLE_EQ(w.frame->scroll_first(), 0.2);
        EXPECT_DOUBLE_EQ(w.frame->scroll_last(), 0.4);
        // The bar is redrawn for the new view: 7 + floor(0.2 * 186).
        ASSERT_NE(thumb_of(w.frame->scrollbar()), nullptr);
        // 186 is the bar's 200 px less 7 px at each end, the same margins the table test writes as
        // height() - 14.
        EXPECT_EQ(thumb_of(w.frame->scrollbar())->points.front().y, 44);
        EXPECT_TRUE(wheel(receiver, at, 120));
        EXPECT_EQ(w.frame->inner->y(), 0);
        EXPECT_EQ(w.frame->scroll_first(), 0.0);
    }
    // The size of the delta plays no part.
    EXPECT_TRUE(wheel(w.label(0), at, -1));
    EXPECT_EQ(w.frame->inner->y(), -200);
    // A delta eight times the usual one still moves only one more step, from -200 to -400.
    EXPECT_TRUE(wheel(w.label(0), at, -960));
    EXPECT_EQ(w.frame->inner->y(), -400);
}

TEST(ScrollFrameWheel, PointerTestIncludesTheEdgesOnly) {
    FrameWindow w;
    QWidget* canvas = w.frame->canvas();
    const QPointF top_left = canvas->mapToGlobal(QPointF(0, 0));
    const QPointF bottom_right = canvas->mapToGlobal(QPointF(300, 200));
    // Both corners of the canvas count as inside. Each event scrolls 200 px, ending at -400.
    EXPECT_TRUE(wheel(w.label(0), top_left, -120));
    EXPECT_TRUE(wheel(w.label(0), bottom_right, -120));
    EXPECT_EQ(w.frame->inner->y(), -400);
    // Outside the visible area the event passes on untouched.
    EXPECT_FALSE(wheel(w.label(0), top_left - QPointF(1, 0), -120));
    EXPECT_FALSE(wheel(w.label(0), bottom_right + QPointF(0, 1), -120));
    EXPECT_EQ(w.frame->inner->y(), -400);
    // No vertical movement at all: not a scroll.
    EXPECT_FALSE(wheel(w.label(0), centre_of(canvas), 0));
    EXPECT_EQ(w.frame->inner->y(), -400);
}

TEST(ScrollFrameWheel, NewestFrameUnderThePointerTakesItAndDestroyedOnesAreDropped) {
    FrameWindow older;
    auto newer = std::make_unique<FrameWindow>();
    const QPointF at = centre_of(older.frame->canvas());
    // Both windows share the same geometry, so the pointer lies inside both frames; without that
    // the test would prove nothing.
    ASSERT_EQ(at, centre_of(newer->frame->canvas()));

    // Sent to a label of the older frame, yet the newer frame under the pointer scrolls and the
    // older one stays put.
    EXPECT_TRUE(wheel(older.label(0), at, -120));
    EXPECT_EQ(newer->frame->inner->y(), -200);
    EXPECT_EQ(older.frame->inner->y(), 0);

    // With the newer frame destroyed, the same pointer position now scrolls the older one.
    newer.reset();
    EXPECT_TRUE(wheel(older.label(0), at, -120));
    EXPECT_EQ(older.frame->inner->y(), -200);
}

TEST(ScrollFrameWheel, FrameOnAHiddenPageNeverTakesIt) {
    QWidget window;
    window.setGeometry(100, 100, 312, 200);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QStackedWidget(&window);
    layout->addWidget(pages);
    ScrollFrame* shown = add_frame(pages, 20);
    ScrollFrame* hidden = add_frame(pages, 20);
    pages->addWidget(shown);
    pages->addWidget(hidden);
    // The hidden frame is the current page when the window is first shown, so it gets laid out at
    // the same place as shown's, which the assertion below checks.
    pages->setCurrentWidget(hidden);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    pages->setCurrentWidget(shown);
    settle();
    const QPointF at = centre_of(shown->canvas());
    ASSERT_EQ(hidden->canvas()->mapToGlobal(QPointF(0, 0)), shown->canvas()->mapToGlobal(QPointF(0, 0)));

    // Only the visible page's frame scrolls, even though both canvases sit at the same global
    // position.
    EXPECT_TRUE(wheel(shown->inner->findChild<QLabel*>(), at, -120));
    EXPECT_EQ(shown->inner->y(), -200);
    EXPECT_EQ(hidden->inner->y(), 0);

    pages->setCurrentWidget(hidden);
    settle();
    // After the pages swap, the other frame takes the event and the first one keeps its -200.
    EXPECT_TRUE(wheel(hidden->inner->findChild<QLabel*>(), at, -120));
    EXPECT_EQ(hidden->inner->y(), -200);
    EXPECT_EQ(shown->inner->y(), -200);
}

TEST(ScrollFrameLayout, InnerTakesTheViewportWidthAndItsOwnHeight) {
    FrameWindow w;
    EXPECT_EQ(w.frame->scrollbar()->width(), 12);
    // inner takes the canvas width, 300, not a width of its own.
    EXPECT_EQ(w.frame->inner->width(), 300);

    // 412 wide leaves 400 for the canvas after the 12-px bar. inner follows the new width, and its
    // height stays 1000.
    w.window->resize(412, 200);
    settle();
    EXPECT_EQ(w.frame->canvas()->width(), 400);
    EXPECT_EQ(w.frame->inner->size(), QSize(400, 20 * ROW));

    // Content added later grows the scrolled region.
    add_rows(w.frame, 5);
    settle();
    EXPECT_EQ(w.frame->inner->height(), 25 * ROW);
    // Five more rows make 1250 px of content, so last = 200/1250.
    EXPECT_DOUBLE_EQ(w.frame->scroll_last(), 200.0 / (25 * ROW));

    // Scrolled to the end, then the window grows: the view stays inside the content.
    EXPECT_TRUE(wheel(w.label(0), centre_of(w.frame->canvas()), -120));
    // Seven steps of 200 would reach -1400, but the view stops at the end of the content, at
    // -(1250 - 200) = -1050.
    for (int i = 0; i < 6; ++i) wheel(w.label(0), centre_of(w.frame->canvas()), -120);
    EXPECT_EQ(w.frame->inner->y(), -(25 * ROW - 200));
    w.window->resize(412, 400);
    settle();
    // A 400-px view moves the end limit to -(1250 - 400) = -850, so the view is pulled back and
    // last becomes 1.0.
    EXPECT_EQ(w.frame->inner->y(), -(25 * ROW - 400));
    EXPECT_DOUBLE_EQ(w.frame->scroll_last(), 1.0);
}

TEST(ScrollFrameLayout, ShortContentShowsTheTrackOnlyAndDoesNotMove) {
    // Two rows are 100 px, shorter than the 200-px view: the whole content is shown, first is 0
    // and last is 1.
    FrameWindow w(2);
    EXPECT_EQ(w.frame->inner->height(), 2 * ROW);
    EXPECT_EQ(w.frame->scroll_first(), 0.0);
    EXPECT_EQ(w.frame->scroll_last(), 1.0);
    EXPECT_EQ(w.frame->scrollbar()->list().with_tag("track").size(), 1u);
    EXPECT_EQ(thumb_of(w.frame->scrollbar()), nullptr);
    // The wheel is still accepted over the frame, but nothing moves because there is nowhere to
    // scroll.
    EXPECT_TRUE(wheel(w.label(0), centre_of(w.frame->canvas()), -120));
    EXPECT_EQ(w.frame->inner->y(), 0);
}

TEST(ScrollFrameLayout, InnerWithoutALayoutKeepsTheHeightItIsGiven) {
    QWidget window;
    window.setGeometry(100, 100, 312, 200);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ScrollFrame(&window, tovrin::DARK_COLORS, "Card.TFrame");
    layout->addWidget(frame);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    frame->inner->resize(50, 800);
    settle();
    // Without a layout, inner keeps the height it was given, 800, while its width is forced to the
    // 300-px viewport. last is then 200/800 = 0.25.
    EXPECT_EQ(frame->inner->size(), QSize(300, 800));
    EXPECT_DOUBLE_EQ(frame->scroll_last(), 0.25);
    EXPECT_EQ(frame->style_name(), "Card.TFrame");
    EXPECT_EQ(frame->canvas()->background(), tovrin::DARK_COLORS.at("card"));
    EXPECT_EQ(frame->scrollbar()->background(), tovrin::DARK_COLORS.at("card"));
    FrameWindow panel;
    // The default "Panel.TFrame" draws in "panel", unlike the "Card.TFrame" frame above.
    EXPECT_EQ(panel.frame->canvas()->background(), tovrin::DARK_COLORS.at("panel"));
}

TEST(ScrollFrameScrollbar, TrackClickJumpsThenTheThumbDrags) {
    FrameWindow w;
    auto* bar = w.frame->scrollbar();
    ASSERT_EQ(bar->height(), 200);
    // At the bottom of the track: the view centres there, held at the end of the content.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, 193));
    EXPECT_EQ(w.frame->inner->y(), -800);
    EXPECT_DOUBLE_EQ(w.frame->scroll_last(), 1.0);

    // The thumb is now 155 ... 193; dragging it up by half the track shows half as much less.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(6, 170));
    // Pressing on the thumb itself does not jump the view as a track click does.
    EXPECT_EQ(w.frame->inner->y(), -800);
    // Moving up by 93 px, half of 186, takes off half of 1000 px: -800 becomes -300.
    QTest::mouseMove(bar, QPoint(6, 170 - 93));
    EXPECT_EQ(w.frame->inner->y(), -300);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(6, 170 - 93));
    // After the release, pointer moves no longer drag the view.
    QTest::mouseMove(bar, QPoint(6, 20));
    EXPECT_EQ(w.frame->inner->y(), -300);

    QEnterEvent enter(QPointF(6, 100), QPointF(6, 100), bar->mapToGlobal(QPointF(6, 100)));
    QApplication::sendEvent(bar, &enter);
    ASSERT_NE(thumb_of(bar), nullptr);
    // Hovering the bar draws the thumb in "accent_hover"; leaving restores "accent".
    EXPECT_EQ(thumb_of(bar)->fill, tovrin::DARK_COLORS.at("accent_hover"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(thumb_of(bar)->fill, tovrin::DARK_COLORS.at("accent"));
}

TEST(ModernVerticalScrollbarTable, FollowsTheTableAndMovesIt) {
    QWidget window;
    window.setGeometry(100, 100, 300, 300);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QStandardItemModel model(100, 1);
    for (int i = 0; i < 100; ++i) model.setItem(i, new QStandardItem(QString("process %1").arg(i)));
    auto* tree = new QTreeView(&window);
    tree->setModel(&model);
    // The bar is built with a command made from the tree and then set to follow it. The first half
    // checks that the bar tracks the tree's own QScrollBar, the second that clicks and drags on
    // the bar move the tree.
    auto* bar = new ModernVerticalScrollbar(&window, tovrin::DARK_COLORS, tovrin::gui::vertical_view_command(tree));
    tovrin::gui::follow_vertical_view(bar, tree);
    row->addWidget(tree);
    row->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();

    QScrollBar* sb = tree->verticalScrollBar();
    // The tree's own bar is never shown, yet it still holds the range and value the custom bar
    // mirrors.
    EXPECT_EQ(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(bar->width(), 12);
    EXPECT_EQ(bar->background(), tovrin::DARK_COLORS.at("card"));
    ASSERT_GT(sb->maximum(), 0);
    // total is the whole content in the QScrollBar's units: its range plus one page. At the top
    // the visible part runs from 0 to pageStep / total.
    const double total = sb->maximum() - sb->minimum() + sb->pageStep();
    EXPECT_EQ(bar->first(), 0.0);
    EXPECT_DOUBLE_EQ(bar->last(), sb->pageStep() / total);

    // The table scrolls by itself: the bar follows.
    tree->scrollToBottom();
    settle();
    EXPECT_EQ(sb->value(), sb->maximum());
    EXPECT_DOUBLE_EQ(bar->last(), 1.0);
    ASSERT_NE(thumb_of(bar), nullptr);
    // At the bottom the thumb's lower end reaches the end of the track, 7 px above the bar's
    // bottom.
    EXPECT_EQ(thumb_of(bar)->points.back().y, bar->height() - 7);

    // A click at the top of the track brings the table back to its first row.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(sb->value(), 0);
    EXPECT_EQ(bar->first(), 0.0);

    // A click in the middle of the track centres the table's view there, within a row.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, 7 + (bar->height() - 14) / 2));
    // The tolerance of one unit of total allows for the tree landing on a whole row.
    EXPECT_NEAR((bar->first() + bar->last()) / 2, 0.5, 1.0 / total);

    // Dragging the thumb moves the table with the pointer.
    const double start = bar->first();
    // The pixel at the thumb's middle: the track starts at 7 and is height() - 14 long.
    const int thumb_y = 7 + static_cast<int>((bar->first() + bar->last()) / 2 * (bar->height() - 14));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(6, thumb_y));
    EXPECT_DOUBLE_EQ(bar->first(), start);
    QTest::mouseMove(bar, QPoint(6, thumb_y - 50));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(6, thumb_y - 50));
    // A 50-px drag moves first by 50 / (height() - 14), within one unit.
    EXPECT_NEAR(bar->first(), start - 50.0 / (bar->height() - 14), 1.0 / total);
}
