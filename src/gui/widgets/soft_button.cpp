/*
 * Builds a pressable canvas button from three drawn items: a rounded body, a lighter shine over
 * its upper half, and a centred bold label. Only the body's fill changes afterwards. It takes the
 * hover colour on enter, the rest colour on leave, and the pressed colour on press. A job queued
 * through workers then returns it to the hover colour if the view still exists.
 */
#include "gui/widgets/soft_button.h"

#include <QPointer>
#include <QString>
#include <memory>

#include "core/app/workers.h"
#include "core/draw/kit.h"

namespace tovrin::gui {

CanvasView* _soft_button(QWidget* parent, Workers& workers, const Palette& palette, const std::string& text,
                         const std::string& color, std::function<void()> command, int width, int height,
                         const std::string& bg) {
    auto* view = new CanvasView(width, height, bg.empty() ? palette_color(palette, "card") : bg, parent);
    view->setCursor(Qt::PointingHandCursor);
    view->make_pressable(palette_color(palette, "accent"));
    view->setAccessibleName(QString::fromStdString(text));

    auto& list = view->list();
    const draw::ButtonFaces faces = draw::button_faces(color);
    const std::string rest = faces.rest;
    // The body id is kept so that set_body can recolour it later. With the default 92 by 28, the
    // body spans (1, 2)–(91, 26).
    const draw::ItemId body = draw::_rounded_rect(list, 1, 2, width - 1, height - 2, 12, {rest, {}, 1, {"body"}});
    // The shine is rest mixed with 0.1 of white. With the defaults it spans (5, 5)–(87, 14).
    draw::_rounded_rect(list, 5, 5, width - 5, height / 2, 9,
                        {draw::_mix_color(rest, "#ffffff", 0.1), {}, 1, {"shine"}});
    draw::Text label;
    label.at = {double(width / 2), double(height / 2)};
    label.text = text;
    label.font = draw::Font{"Segoe UI", 8, true};
    label.fill = std::string(draw::LABEL_ON_FILL);
    list.add(std::move(label), {"text"});

    const std::string hover = faces.hover;
    const std::string pressed = faces.pressed;
    // Captures view as a raw pointer. It runs from the view's own callbacks or from the restore
    // job, which checks first that the view is still alive.
    auto set_body = [view, body](const std::string& fill) {
        view->list().set_fill(body, fill);
        view->redraw();
    };

    view->on_enter = [set_body, hover] { set_body(hover); };
    view->on_leave = [set_body, rest] { set_body(rest); };
    view->on_press = [view, &workers, set_body, hover, pressed, command = std::move(command)](double, double) {
        set_body(pressed);
        // If the command destroys the button, the restore is dropped.
        workers.after(130, [alive = QPointer<CanvasView>(view), set_body, hover] {
            if (alive) set_body(hover);
        });
        // A local copy, because destroying the button also destroys this closure.
        const auto run = command;
        if (run) run();
    };
    return view;
}

}  // namespace tovrin::gui
