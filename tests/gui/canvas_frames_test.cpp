#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/draw/display_list.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {
namespace {

// A bar at x of a given colour: each frame of the loop is told apart by its pixels.
void bar_at(draw::DisplayList& list, double x, const std::string& colour) {
    list.clear();
    list.add(draw::Rectangle{{x, 2, x + 6, 14}, colour, "", 0}, {"bar"});
}

QImage shown(CanvasView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QImage painted_directly(const draw::DisplayList& list, QSize size, const QString& background) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(background));
    QPainter p(&image);
    paint_display_list(p, list, {});
    return image;
}

TEST(CanvasFrames, AKeptFrameShowsWhatItsListDrawsAndNeverAnother) {
    CanvasView view(40, 16, "#202020");
    view.keep_frames(3);
    const std::vector<std::pair<double, std::string>> loop{{2, "#ff0000"}, {14, "#00ff00"}, {26, "#0000ff"}};
    // Twice round the loop: the second round comes from the kept pictures.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [x, colour] : loop) {
            SCOPED_TRACE(colour + " round " + std::to_string(round));
            bar_at(view.list(), x, colour);
            view.redraw();
            EXPECT_EQ(shown(view), painted_directly(view.list(), view.size(), "#202020"));
        }
    }
    // A fourth frame pushes the oldest out; that one is drawn again, right.
    bar_at(view.list(), 30, "#ffffff");
    view.redraw();
    EXPECT_EQ(shown(view), painted_directly(view.list(), view.size(), "#202020"));
    bar_at(view.list(), 2, "#ff0000");
    view.redraw();
    EXPECT_EQ(shown(view), painted_directly(view.list(), view.size(), "#202020"));
}

TEST(CanvasFrames, ANewBackgroundOrSizeDrawsTheFrameAgain) {
    CanvasView view(40, 16, "#202020");
    view.keep_frames(2);
    bar_at(view.list(), 2, "#ff0000");
    view.redraw();
    (void)shown(view);
    view.set_background("#f0f0f0");  // a theme switch
    EXPECT_EQ(shown(view), painted_directly(view.list(), view.size(), "#f0f0f0"));
    view.resize(60, 20);
    EXPECT_EQ(shown(view), painted_directly(view.list(), QSize(60, 20), "#f0f0f0"));
}

}  // namespace
}  // namespace tovrin::gui
