/*
 * Gives one canvas keyboard focus over the several buttons it draws, by filtering the canvas's
 * events instead of subclassing it. The owner's items callback is asked again at every query and
 * drawn() drops items without bounds, so current() always resolves against what is on screen now:
 * the remembered key if it is still drawn, else the first drawn button. The filter updates
 * current_ and ring_ from focus, click and key events and then calls the owner's redraw, whose
 * draw must end with decorate() to paint the ring and rename the canvas. Enter and Space stay with
 * CanvasView, which presses at key_point.
 */
#include "gui/widgets/canvas_items.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointF>
#include <algorithm>

#include "core/draw/kit.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

CanvasItemFocus::CanvasItemFocus(CanvasView* canvas, std::string ring_color, std::function<std::vector<Item>()> items,
                                 std::function<void()> redraw)
    : QObject(canvas), canvas_(canvas), ring_color_(std::move(ring_color)), items_(std::move(items)),
      redraw_(std::move(redraw)) {
    // No ring round the whole canvas: the ring goes round one button, drawn with the picture.
    canvas_->make_pressable("");
    // Gives CanvasView's keyboard press the centre of the current button, so it reaches the
    // owner's on_press and on_release like a click there; e.g. bounds x 10..50, y 0..20 give (30,
    // 10). With no button drawn it falls back to the canvas middle.
    canvas_->key_point = [this] {
        for (const Item& item : drawn())
            if (item.key == current())
                return QPointF((item.bounds->x1 + item.bounds->x2) / 2, (item.bounds->y1 + item.bounds->y2) / 2);
        return QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0);
    };
    // The helper is parented to the canvas through QObject(canvas), so the filter goes away
    // together with the canvas.
    canvas_->installEventFilter(this);
}

std::vector<CanvasItemFocus::Item> CanvasItemFocus::drawn() const {
    std::vector<Item> out;
    // After detach() items_ is null, so every query sees no buttons and current() is empty.
    if (!items_) return out;
    for (Item& item : items_())
        if (item.bounds) out.push_back(std::move(item));
    return out;
}

// current_ is left unchanged by the fallback, so a remembered button that is hidden for a while
// takes the ring back once it is drawn again.
std::string CanvasItemFocus::current() const {
    const auto items = drawn();
    for (const Item& item : items)
        if (item.key == current_) return current_;
    return items.empty() ? std::string() : items.front().key;
}

void CanvasItemFocus::detach() {
    canvas_->removeEventFilter(this);
    items_ = nullptr;
    redraw_ = nullptr;
}

// All three are needed: a ring asked for by the keyboard, focus on this canvas, and at least one
// drawn button.
bool CanvasItemFocus::ring_shown() const { return ring_ && canvas_->hasFocus() && !current().empty(); }

// With buttons a, b, c and b current, step 1 gives c; from c, at = 3 is not below 3, so it returns
// false and current_ stays c.
bool CanvasItemFocus::move(int step) {
    const auto items = drawn();
    const std::string now = current();
    auto it = std::find_if(items.begin(), items.end(), [&now](const Item& item) { return item.key == now; });
    if (it == items.end()) return false;
    const long at = long(it - items.begin()) + step;
    if (at < 0 || at >= long(items.size())) return false;
    current_ = items[std::size_t(at)].key;
    return true;
}

void CanvasItemFocus::decorate(draw::DisplayList& list) {
    const std::string key = current();
    for (const Item& item : drawn()) {
        if (item.key != key) continue;
        // The name is set even when the ring is hidden, so a click also renames the canvas for a
        // screen reader.
        if (canvas_->accessibleName() != item.name) canvas_->setAccessibleName(item.name);
        if (!ring_shown()) break;
        const draw::Bounds& b = *item.bounds;
        // Just outside the button, kept on the canvas.
        const double x1 = std::max(1.0, b.x1 - 3), y1 = std::max(1.0, b.y1 - 3);
        // Clamped to the canvas: on a 100 wide canvas a button ending at x 99 gets its ring at 99,
        // not 102.
        const double x2 = std::min(canvas_->width() - 1.0, b.x2 + 3), y2 = std::min(canvas_->height() - 1.0, b.y2 + 3);
        draw::_rounded_rect(list, x1, y1, x2, y2, 8, {"", ring_color_, 2, {"focus_ring"}});
        break;
    }
}

// Mostly returns false so the canvas's own handlers still run, among them focusInEvent and the
// Enter and Space press in keyPressEvent.
bool CanvasItemFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched != canvas_) return false;
    switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const auto items = drawn();
            // Tab enters at the first button and Backtab at the last; any other reason keeps the
            // button remembered.
            if (!items.empty() && reason == Qt::TabFocusReason) current_ = items.front().key;
            if (!items.empty() && reason == Qt::BacktabFocusReason) current_ = items.back().key;
            // Back from a menu a button opened, the ring is as it was.
            if (reason != Qt::PopupFocusReason)
                ring_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason;
            if (redraw_) redraw_();
            break;
        }
        case QEvent::FocusOut:
            // Losing focus to a popup keeps ring_, so the ring is back when the popup closes.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) ring_ = false;
            if (redraw_) redraw_();
            break;
        case QEvent::MouseButtonPress: {
            // The keyboard goes on from the button clicked last.
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            // Not consumed, so on_press still runs; where bounds overlap, the last item containing
            // the point wins.
            for (const Item& item : drawn())
                if (item.bounds->contains(at.x(), at.y())) current_ = item.key;
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped, so keypad arrows move the ring like the plain ones.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
            int step = 0;
            bool arrow = false;
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (mods & Qt::ShiftModifier)))
                    step = -1;
                else if (key->key() == Qt::Key_Tab)
                    step = 1;
            }
            if (mods == Qt::NoModifier) {
                if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1, arrow = true;
                if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = 1, arrow = true;
            }
            // Any key, Enter included, turns the ring on; the redraw below runs only when it was
            // off before.
            const bool was_shown = ring_;
            ring_ = true;
            if (step != 0 && move(step)) {
                if (redraw_) redraw_();
                // Consuming the Tab stops Qt from moving focus to the next widget while a button
                // remains in that direction.
                return true;
            }
            if (!was_shown && redraw_) redraw_();
            // An arrow at either end stays on the canvas; Tab there goes on to the next widget.
            return arrow;
        }
        default:
            break;
    }
    return false;
}

}  // namespace tovrin::gui
