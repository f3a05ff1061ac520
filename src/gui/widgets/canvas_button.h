#pragma once
// A canvas that acts as one button: hover shows, a press flashes for a moment, then the
// action runs. Look is any state with `hover` and `pressed`; redraw paints it.
#include <QPointer>
#include <functional>
#include <memory>

#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

inline constexpr int PRESS_FLASH_MS = 120;

// after(ms, callback) runs callback later on the GUI thread (Workers::after).
template <class Look>
void wire_flash_button(CanvasView* canvas, std::shared_ptr<Look> look, std::function<void()> redraw,
                       std::function<void(int, std::function<void()>)> after, std::function<void()> action) {
    canvas->on_resize = [redraw](int, int) { redraw(); };
    canvas->on_enter = [look, redraw] {
        look->hover = true;
        redraw();
    };
    canvas->on_leave = [look, redraw] {
        look->hover = false;
        look->pressed = false;
        redraw();
    };
    canvas->on_press = [canvas, look, redraw, after = std::move(after), action = std::move(action)](double, double) {
        look->pressed = true;
        redraw();
        QPointer<CanvasView> alive(canvas);
        after(PRESS_FLASH_MS, [alive, look, redraw] {
            if (!alive) return;
            look->pressed = false;
            redraw();
        });
        const auto run = action;  // the action may rebuild the page and this closure
        if (run) run();
    };
    redraw();
}

}  // namespace tovrin::gui
