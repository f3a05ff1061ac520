#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QTest>
#include <cstdlib>

#include "core/app/workers.h"
#include "core/look/palette.h"
#include "core/draw/kit.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/generated_images.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {
namespace {

// Smooth scaling may round a channel by one; alpha must be opaque unless asked otherwise.
::testing::AssertionResult pixel_is(const QImage& image, int x, int y, const char* expected, int alpha = 255) {
    const QColor actual = image.pixelColor(x, y);
    const QColor want(expected);
    const bool close = std::abs(actual.red() - want.red()) <= 1 && std::abs(actual.green() - want.green()) <= 1 &&
                       std::abs(actual.blue() - want.blue()) <= 1 && std::abs(actual.alpha() - alpha) <= 1;
    if (close) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << actual.name(QColor::HexArgb).toStdString() << ", expected " << expected
                                         << " with alpha " << alpha;
}

int alpha_at(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha(); }

// --- switch images ---------------------------------------------------------------------

TEST(DrawKitGui, SwitchPhotoCachedPerStateAndPalette) {
    SwitchPhotoCache cache;
    const QImage& on = cache._make_switch_photo(DARK_COLORS, 48, 26);
    const qint64 on_key = on.cacheKey();
    EXPECT_EQ(cache._make_switch_photo(DARK_COLORS, 48, 26, true, false, false).cacheKey(), on_key);
    EXPECT_EQ(&cache._make_switch_photo(DARK_COLORS, 48, 26), &on);
    EXPECT_NE(cache._make_switch_photo(DARK_COLORS, 48, 26, false).cacheKey(), on_key);
    EXPECT_NE(cache._make_switch_photo(DARK_COLORS, 48, 26, true, true).cacheKey(), on_key);
    EXPECT_EQ(cache.size(), 3u);

    const qint64 light_key = cache._make_switch_photo(LIGHT_COLORS, 48, 26).cacheKey();
    EXPECT_NE(light_key, on_key);
    EXPECT_EQ(cache.size(), 4u);

    // Never emptied: the dark image comes back for the dark palette.
    EXPECT_EQ(cache._make_switch_photo(DARK_COLORS, 48, 26).cacheKey(), on_key);
    EXPECT_EQ(cache.size(), 4u);
}

TEST(DrawKitGui, SwitchPhotoSizeHasAMinimum) {
    SwitchPhotoCache cache;
    EXPECT_EQ(cache._make_switch_photo(DARK_COLORS, 48, 26).size(), QSize(48, 26));
    const QImage& tiny = cache._make_switch_photo(DARK_COLORS, 10, 5);
    EXPECT_EQ(tiny.size(), QSize(24, 14));
    EXPECT_EQ(cache._make_switch_photo(DARK_COLORS, 24, 14).cacheKey(), tiny.cacheKey());
}

TEST(DrawKitGui, SwitchPhotoKnobAtRightWhenActiveLeftWhenNot) {
    SwitchPhotoCache cache;
    // At 48 x 26 the knob's centre falls on pixel 35 when on and 12 when off, row 13.
    const QImage on = cache._make_switch_photo(DARK_COLORS, 48, 26, true);
    EXPECT_TRUE(pixel_is(on, 35, 13, "#eff1f3"));
    EXPECT_TRUE(pixel_is(on, 12, 13, draw::label_fill("#368fd7").c_str()));  // the track shaded for its white label
    EXPECT_TRUE(pixel_is(on, 24, 1, "#272b32"));
    EXPECT_EQ(alpha_at(on, 0, 0), 0);
    EXPECT_EQ(alpha_at(on, 47, 25), 0);

    const QImage off = cache._make_switch_photo(DARK_COLORS, 48, 26, false);
    EXPECT_TRUE(pixel_is(off, 12, 13, "#eff1f3"));
    EXPECT_TRUE(pixel_is(off, 35, 13, "#404753"));

    const QImage hover = cache._make_switch_photo(DARK_COLORS, 48, 26, false, true);
    EXPECT_TRUE(pixel_is(hover, 24, 1, "#34373e"));
}

TEST(DrawKitGui, ClockIconRingsHandsAndTransparentCorners) {
    const QImage icon = create_clock_icon_photo(DARK_COLORS, 34);
    ASSERT_EQ(icon.size(), QSize(34, 34));
    EXPECT_TRUE(pixel_is(icon, 17, 17, "#e0f2fe"));  // centre dot
    EXPECT_TRUE(pixel_is(icon, 17, 12, "#e0f2fe"));  // the hand pointing up
    EXPECT_TRUE(pixel_is(icon, 17, 4, "#669df7"));   // outer ring: accent toward white
    EXPECT_EQ(alpha_at(icon, 20, 12), 0);            // between the hands
    EXPECT_EQ(alpha_at(icon, 0, 0), 0);
    EXPECT_EQ(alpha_at(icon, 33, 33), 0);
}

// --- canvas view -----------------------------------------------------------------------

TEST(DrawKitGui, RoundedRectCornerCurveStartsHalfTheRadiusFromTheCorner) {
    CanvasView view(100, 60, "#101820");
    draw::_rounded_rect(view.list(), 10, 10, 90, 50, 20, {"#ff0000", {}, 1, {}});
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(pixel_is(image, 50, 30, "#ff0000"));
    EXPECT_TRUE(pixel_is(image, 11, 11, "#101820"));  // cut off by the corner curve
    EXPECT_TRUE(pixel_is(image, 21, 11, "#ff0000"));  // straight side; a true radius-20 arc would miss it
    EXPECT_TRUE(pixel_is(image, 88, 48, "#101820"));
    EXPECT_TRUE(pixel_is(image, 50, 48, "#ff0000"));
}

// --- soft button -----------------------------------------------------------------------

std::string body_fill(const CanvasView& view) {
    const auto bodies = view.list().with_tag("body");
    return bodies.size() == 1 ? std::get<draw::Polygon>(bodies[0]->shape).fill : "";
}

std::string shine_fill(const CanvasView& view) {
    const auto shines = view.list().with_tag("shine");
    return shines.size() == 1 ? std::get<draw::Polygon>(shines[0]->shape).fill : "";
}

// A pixel of the body below the shine and left of the label.
constexpr int kBodyX = 10, kBodyY = 21;

// The restore after a press comes through the workers: the test moves their time.
struct ButtonTime {
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
};

TEST(DrawKitGui, SoftButtonHoverPressAndRestore) {
    ButtonTime time;
    QWidget parent;
    int runs = 0;
    CanvasView* button = _soft_button(&parent, time.workers, DARK_COLORS, "Save", "#3b82f6", [&] { ++runs; });
    parent.resize(200, 100);
    parent.show();
    EXPECT_EQ(button->size(), QSize(92, 28));
    EXPECT_EQ(button->background(), "#222732");
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->list().with_tag("text").size(), 1u);
    // Rest shaded so the white label reads at 4.5:1; hover and pressed, which shading would make
    // the same blue, are darker steps of it.
    EXPECT_TRUE(pixel_is(button->grab().toImage(), kBodyX, kBodyY, "#1e6ff5"));

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(body_fill(*button), "#195dcd");
    EXPECT_TRUE(pixel_is(button->grab().toImage(), kBodyX, kBodyY, "#195dcd"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(body_fill(*button), "#1e6ff5");

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(kBodyX, kBodyY));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(body_fill(*button), "#154eac");
    EXPECT_TRUE(pixel_is(button->grab().toImage(), kBodyX, kBodyY, "#154eac"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(kBodyX, kBodyY));
    EXPECT_EQ(runs, 1);

    // The hover fill comes back after 130 ms although the pointer has left.
    time.scheduler.advance(129);
    EXPECT_EQ(body_fill(*button), "#154eac");
    time.scheduler.advance(1);
    EXPECT_EQ(body_fill(*button), "#195dcd");
    EXPECT_EQ(shine_fill(*button), "#347df6");
}

TEST(DrawKitGui, SoftButtonBackgroundGiven) {
    ButtonTime time;
    QWidget parent;
    CanvasView* button = _soft_button(&parent, time.workers, DARK_COLORS, "Go", "#22c55e", nullptr, 120, 34, "#111318");
    EXPECT_EQ(button->size(), QSize(120, 34));
    EXPECT_EQ(button->background(), "#111318");
    const QImage image = button->grab().toImage();
    EXPECT_TRUE(pixel_is(image, 0, 0, "#111318"));
    // Pressing a button without a command only changes its colour.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(kBodyX, 26));
    EXPECT_EQ(body_fill(*button), draw::button_faces("#22c55e").pressed);
}

TEST(DrawKitGui, SoftButtonDestroyedByItsOwnCommand) {
    ButtonTime time;
    auto* row = new QWidget;
    row->resize(200, 40);
    row->show();
    int runs = 0;
    CanvasView* button = _soft_button(row, time.workers, DARK_COLORS, "Remove", "#ef4444", [&] {
        ++runs;
        delete row;
        row = nullptr;
    });
    QPointer<CanvasView> alive(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(kBodyX, kBodyY));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(alive.isNull());
    // The colour restore comes due with nobody left to restore.
    ASSERT_EQ(time.scheduler.pending(), 1u);
    time.scheduler.advance(130);
    EXPECT_EQ(time.scheduler.pending(), 0u);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tovrin::gui
