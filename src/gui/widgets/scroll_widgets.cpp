/*
 * Draws two kinds of slim vertical scrollbar on canvases and turns pointer input on them into view
 * movement. ModernVerticalScrollbar sits beside a QAbstractScrollArea and moves it only through
 * its "moveto" command; follow_vertical_view feeds the area's scroll position back into it.
 * ScrollFrame owns a content canvas, a bar canvas and an inner widget, and moves inner itself
 * through its draw::ScrollRegion. Each frame adds itself to a process-wide list, and one
 * application-wide event filter, installed by the first frame, hands each vertical wheel event to
 * the frame that should scroll.
 */
#include "gui/widgets/scroll_widgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <vector>

#include "gui/app/style_names.h"

namespace tovrin::gui {

// ---------------------------------------------------------------------------------------------
// ModernVerticalScrollbar

ModernVerticalScrollbar::ModernVerticalScrollbar(QWidget* parent, const Palette& palette, Command command,
                                                 const std::string& background, int width)
    : CanvasView(width, 0, background.empty() ? palette_color(palette, "card") : background, parent),
      command_(std::move(command)),
      palette_(palette) {
    setFixedWidth(width);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // press and motion return an optional target fraction; when it is empty the pointer did not
    // ask for a new position, and the view is left where it is.
    on_press = [this](double, double y) {
        if (const auto target = state_.press(y, height())) move_view(*target);
    };
    on_motion = [this](double, double y) {
        if (const auto target = state_.motion(y, height())) move_view(*target);
    };
    on_release = [this](double, double) { state_.release(); };
    // Redraws only when set_hover reports a change, so repeated enter or leave events cost
    // nothing.
    on_enter = [this] {
        if (state_.set_hover(true)) render();
    };
    on_leave = [this] {
        if (state_.set_hover(false)) render();
    };
    on_resize = [this](int, int) { render(); };
    // Drawn once here so the bar shows before the scrolled view first reports through set.
    render();
}

// Only stores and redraws; it never calls command_, so a view reporting its position cannot loop
// back into moving itself.
void ModernVerticalScrollbar::set(double first, double last) {
    state_.set(first, last);
    render();
}

void ModernVerticalScrollbar::render() {
    state_.draw(list(), palette_, width(), height());
    redraw();
}

// Does not redraw: the bar changes only when the view reports its new position through set, as
// follow_vertical_view arranges. An empty command makes drags do nothing.
void ModernVerticalScrollbar::move_view(double fraction) {
    if (command_) command_("moveto", fraction);
}

// The QPointer makes the command a no-op once the area is destroyed. Any op other than "moveto" is
// ignored.
ModernVerticalScrollbar::Command vertical_view_command(QAbstractScrollArea* area) {
    QPointer<QAbstractScrollArea> guard(area);
    return [guard](const std::string& op, double fraction) {
        if (!guard || op != "moveto") return;
        QScrollBar* sb = guard->verticalScrollBar();
        sb->setValue(draw::slider_value_at(sb->minimum(), sb->maximum(), sb->pageStep(), fraction));
    };
}

// The connections use bar as their context object, so Qt drops them when bar is destroyed. The
// QPointer covers the area's scrollbar being destroyed first.
void follow_vertical_view(ModernVerticalScrollbar* bar, QAbstractScrollArea* area) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPointer<QScrollBar> sb(area->verticalScrollBar());
    auto refresh = [bar, sb] {
        if (!sb) return;
        const auto [first, last] = draw::slider_fractions(sb->minimum(), sb->maximum(), sb->pageStep(), sb->value());
        bar->set(first, last);
    };
    // Direct, so a drag sees the view it has just moved; the range is read once the view has
    // also set its page step, which it does after the range.
    QObject::connect(sb, &QScrollBar::valueChanged, bar, refresh);
    QObject::connect(sb, &QScrollBar::rangeChanged, bar, refresh, Qt::QueuedConnection);
    // Called once at once, so the bar matches the view before any signal arrives.
    refresh();
}

// ---------------------------------------------------------------------------------------------
// ScrollFrame and the application-wide wheel handling

namespace {

// Every scroll frame in creation order; frames destroyed since are pruned at the next wheel.
std::vector<QPointer<ScrollFrame>>& instances() {
    // Entries are QPointers, so a destroyed frame leaves a null entry instead of a dangling
    // pointer.
    static std::vector<QPointer<ScrollFrame>> list;
    return list;
}

// angleDelta comes first; pixelDelta is the fallback for devices that report only pixels. For
// example, angle y 0 and pixel y -15 gives delta -15, passed on to wheel_direction.
std::optional<draw::WheelDirection> wheel_direction_of(const QWheelEvent& e) {
    int delta = e.angleDelta().y();
    if (delta == 0) delta = e.pixelDelta().y();
    // No vertical movement (a tilt, a phase-only event): not a scroll of ours.
    if (delta == 0) return std::nullopt;
    return draw::wheel_direction(delta);
}

}  // namespace

class ScrollWheelFilter : public QObject {
public:
    using QObject::QObject;

    // The filter is parented to qApp, so it dies with the application. Without an application
    // object nothing is installed, and a later frame will try again.
    static void install_once() {
        static QPointer<ScrollWheelFilter> filter;
        if (filter || !qApp) return;
        filter = new ScrollWheelFilter(qApp);
        qApp->installEventFilter(filter);
    }

    // Returning true after accept() stops the event here, so the widget under the pointer does not
    // scroll as well. false lets Qt deliver it as usual.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Widgets only: the same event reaches the window object first, where popups are sorted out.
        if (event->type() != QEvent::Wheel || !receiver->isWidgetType()) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const auto direction = wheel_direction_of(*wheel);
        if (!direction) return false;
        ScrollFrame* frame = taker(receiver, wheel->globalPosition());
        if (!frame) return false;
        frame->wheel_step(*direction);
        wheel->accept();
        return true;
    }

private:
    // Null entries are pruned first, so both loops below may dereference every entry.
    static ScrollFrame* taker(QObject* receiver, const QPointF& global_pos) {
        auto& list = instances();
        list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<ScrollFrame>& f) { return f.isNull(); }),
                   list.end());
        // A frame's own widgets ask it first.
        for (const auto& f : list) {
            if (receiver == f.data() || receiver == f->canvas() || receiver == f->inner) {
                if (f->under_pointer(global_pos)) return f.data();
                // A frame's own widget outside its visible area stops the first search, and the
                // decision falls to the pointer search below.
                break;
            }
        }
        // Otherwise (a child of inner, say) the newest frame under the pointer.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->under_pointer(global_pos)) return it->data();
        return nullptr;
    }
};

ScrollFrame::ScrollFrame(QWidget* parent, const Palette& palette, const std::string& style)
    : QWidget(parent), style_(style), palette_(palette) {
    set_tstyle(this, style_.c_str());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only "Card.TFrame" gets the card colour; every other style gets the panel colour.
    const std::string background = palette_color(palette_, style_ == "Card.TFrame" ? "card" : "panel");

    canvas_ = new CanvasView(0, 0, background, this);
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scrollbar_ = new CanvasView(12, 0, background, this);
    scrollbar_->setFixedWidth(12);
    scrollbar_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(canvas_, 1);
    row->addWidget(scrollbar_);

    // inner is a child of the canvas, so placing it at a negative y shows only the part that lies
    // inside the canvas.
    inner = new QWidget(canvas_);
    set_tstyle(inner, style_.c_str());
    // Lets eventFilter recompute the content height whenever inner's layout or size changes.
    inner->installEventFilter(this);

    // A canvas resize changes the content width and view height, so inner is laid out again. A bar
    // resize only needs a redraw.
    canvas_->on_resize = [this](int, int) { layout_inner(); };
    scrollbar_->on_resize = [this](int, int) { view_changed(); };
    scrollbar_->on_press = [this](double, double y) {
        if (const auto target = bar_.press(y, scrollbar_->height())) move_view(*target);
    };
    scrollbar_->on_motion = [this](double, double y) {
        if (const auto target = bar_.motion(y, scrollbar_->height())) move_view(*target);
    };
    scrollbar_->on_release = [this](double, double) { bar_.release(); };
    scrollbar_->on_enter = [this] {
        if (bar_.set_hover(true)) view_changed();
    };
    scrollbar_->on_leave = [this] {
        if (bar_.set_hover(false)) view_changed();
    };

    // Registered before the filter is installed, so the first wheel event already finds this
    // frame.
    instances().push_back(this);
    ScrollWheelFilter::install_once();
    // Initial layout, so the region and bar have sizes before any resize arrives.
    layout_inner();
}

ScrollFrame::~ScrollFrame() {
    // The children outlive this body; nothing of theirs may call back into a half-destroyed frame.
    inner->removeEventFilter(this);
    canvas_->on_resize = nullptr;
    scrollbar_->on_resize = nullptr;
    scrollbar_->on_press = nullptr;
    scrollbar_->on_motion = nullptr;
    scrollbar_->on_release = nullptr;
    scrollbar_->on_enter = nullptr;
    scrollbar_->on_leave = nullptr;
}

bool ScrollFrame::under_pointer(const QPointF& global_pos) const {
    // canvas_ is a QPointer and may already be null while the frame is being torn down.
    if (!canvas_ || !canvas_->isVisible()) return false;
    const QPointF origin = canvas_->mapToGlobal(QPointF(0, 0));
    // For example, a canvas at global (100, 50), sized 200 by 300, gives the box (100, 50)–(300,
    // 350).
    const draw::Bounds box{origin.x(), origin.y(), origin.x() + canvas_->width(), origin.y() + canvas_->height()};
    return box.contains(global_pos.x(), global_pos.y());
}

bool ScrollFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inner && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        layout_inner();
    // The event is passed on, never swallowed, so inner still handles its own layout and resize.
    return QWidget::eventFilter(watched, event);
}

void ScrollFrame::layout_inner() {
    const int w = canvas_->width();
    // Without a layout, inner's current height is kept as the content height.
    int h = inner->height();
    if (QLayout* layout = inner->layout()) {
        // Only the height scrolls here: the frame asks for its content's least width, so a page
        // too narrow for it scrolls sideways instead of laying items over each other.
        const int least_w = layout->totalMinimumSize().width();
        // Compared first, so a layout pass does not set an unchanged minimum width again.
        if (canvas_->minimumWidth() != least_w) canvas_->setMinimumWidth(least_w);
        h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
        // For example, a size hint of 800 with inner's maximum height at 600 gives h = 600.
        h = std::clamp(h, inner->minimumHeight(), inner->maximumHeight());
    }
    // The region takes the content and view heights and bounds its offset by them; inner is then
    // placed from that offset.
    region_.set_sizes(h, canvas_->height());
    // For example, offset 120 puts inner's top at y = -120, so content row 120 sits at the canvas
    // top.
    inner->setGeometry(0, -region_.offset(), w, h);
    view_changed();
}

// Only moves inner, without laying it out again, because the sizes have not changed.
void ScrollFrame::move_view(double fraction) {
    region_.moveto(fraction);
    inner->move(0, -region_.offset());
    view_changed();
}

void ScrollFrame::wheel_step(draw::WheelDirection direction) {
    region_.scroll_units(draw::wheel_units(direction));
    inner->move(0, -region_.offset());
    view_changed();
}

// The bar always takes its fractions from region_, so dragging, the wheel and layout all draw the
// same state.
void ScrollFrame::view_changed() {
    bar_.set(region_.first(), region_.last());
    bar_.draw(scrollbar_->list(), palette_, scrollbar_->width(), scrollbar_->height());
    scrollbar_->redraw();
}

}  // namespace tovrin::gui
