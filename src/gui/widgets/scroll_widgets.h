#pragma once
// The program's own slim vertical scrollbars: a free-standing one beside a table, and a
// scrollable container with one built in.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/look/palette.h"
#include "core/draw/scrollbar.h"
#include "gui/widgets/canvas_view.h"

class QAbstractScrollArea;

namespace tovrin::gui {

class ModernVerticalScrollbar : public CanvasView {
public:
    // Moves the scrolled widget's view; called as command("moveto", fraction).
    using Command = std::function<void(const std::string& op, double fraction)>;

    // Drawn in palette; background empty: its card colour.
    ModernVerticalScrollbar(QWidget* parent, const Palette& palette, Command command,
                            const std::string& background = {}, int width = 12);

    // The scrolled widget reports its visible part here, as fractions of its whole height.
    void set(double first, double last);
    double first() const { return state_.first(); }
    double last() const { return state_.last(); }

private:
    void render();
    void move_view(double fraction);

    Command command_;
    // A copy: the bar redraws on every hover and drag for as long as it lives.
    Palette palette_;
    draw::SlimScrollbar state_{draw::TrackPlacement::centred};
};

// The command that moves area's vertical view to a fraction of its content.
ModernVerticalScrollbar::Command vertical_view_command(QAbstractScrollArea* area);
// Keeps bar in step with area's vertical view and turns area's own vertical bar off.
void follow_vertical_view(ModernVerticalScrollbar* bar, QAbstractScrollArea* area);

class ScrollFrame : public QWidget {
public:
    // Its canvas and bar take the background of style from palette.
    ScrollFrame(QWidget* parent, const Palette& palette, const std::string& style = "Panel.TFrame");
    ~ScrollFrame() override;

    // All content goes here: always as wide as the visible area, as tall as its own content
    // (its layout's height, or the height it is given when it has no layout).
    QWidget* inner = nullptr;

    double scroll_first() const { return bar_.first(); }
    double scroll_last() const { return bar_.last(); }
    const std::string& style_name() const { return style_; }
    CanvasView* canvas() const { return canvas_.data(); }
    CanvasView* scrollbar() const { return scrollbar_; }

    // Whether a wheel event at global_pos is this frame's: the frame is shown and the point
    // lies on the visible area, edges included.
    bool under_pointer(const QPointF& global_pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ScrollWheelFilter;

    void layout_inner();
    void move_view(double fraction);
    void wheel_step(draw::WheelDirection direction);
    void view_changed();

    std::string style_;
    Palette palette_;
    QPointer<CanvasView> canvas_;
    CanvasView* scrollbar_ = nullptr;
    draw::ScrollRegion region_;
    draw::SlimScrollbar bar_{draw::TrackPlacement::frame};
};

}  // namespace tovrin::gui
