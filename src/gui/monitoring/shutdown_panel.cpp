/*
 * Draws and drives the Home page's scheduled-shutdown card: one canvas with a delay selector and a
 * program button, plus hover, press and keyboard focus. Each draw stores both items' bounds on the
 * feature's state, and motion, press and the focus ring all hit-test against those stored bounds,
 * so a draw must come before any hit is meaningful. A scoped timer clears the press flash, a popup
 * menu sets the delay, and the button hands off to the feature's run_choice.
 */
#include "gui/monitoring/shutdown_panel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <vector>

#include "core/draw/kit.h"
#include "gui/app/qt_text.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_items.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

ShutdownPanel::ShutdownPanel(const PageContext& context, ShutdownFeature& feature)
    : context_(context), timers_(context.workers->scope()), feature_(feature) {}

ShutdownPanel::~ShutdownPanel() {
    // focus_ is a QPointer, so detach is called only if the focus object still exists.
    if (focus_) focus_->detach();
}

QWidget* ShutdownPanel::build(QWidget* parent) {
    QVBoxLayout* col = nullptr;
    QWidget* panel = card_frame(parent, col);
    col->addWidget(card_label(qs(pick(context_.lang, "ARRÊT PROGRAMMÉ", "SCHEDULED SHUTDOWN")), "CardTitle.TLabel", 9,
                              true, panel));
    col->addSpacing(6);
    canvas_ = stretched_canvas(260, 86, context_.draw.color("card"), panel);
    canvas_->setObjectName("shutdown_panel");
    // The item bounds depend on the width, so each resize redraws and thereby refreshes the hit
    // areas.
    canvas_->on_resize = [this](int, int) { draw_shutdown_panel(); };
    canvas_->on_press = [this](double x, double y) { handle_press(x, y); };
    canvas_->on_motion = [this](double x, double y) { handle_motion(x, y); };
    // Motion only updates the hover mark while the pointer is inside, so leaving has to clear it
    // here.
    canvas_->on_leave = [this] {
        feature_.state().shutdown_hover.clear();
        canvas_->unsetCursor();
        draw_shutdown_panel();
    };
    canvas_->setAccessibleDescription(qs(pick(context_.lang, "Arrêt programmé", "Scheduled shutdown")));
    focus_ = new CanvasItemFocus(
        canvas_, context_.draw.color("accent"),
        [this] {
            const auto& s = feature_.state();
            // When shutdown_delay gives a false value for the chosen text, the button's spoken
            // label names cancelling rather than scheduling.
            const bool cancels = !shutdown_delay(s.shutdown_choice_var);
            return std::vector<CanvasItemFocus::Item>{
                {"choice", s.shutdown_choice_bounds,
                 qs(pick(context_.lang, "Délai avant l'arrêt : ", "Delay before shutdown: ") + s.shutdown_choice_var)},
                {"program", s.shutdown_program_bounds,
                 qs(cancels ? pick(context_.lang, "Annuler l'arrêt programmé", "Cancel the scheduled shutdown")
                            : pick(context_.lang, "Programmer l'arrêt", "Schedule the shutdown"))},
            };
        },
        [this] { draw_shutdown_panel(); });
    col->addWidget(canvas_);
    return panel;
}

void ShutdownPanel::draw_shutdown_panel() {
    if (!canvas_) return;
    auto& s = feature_.state();
    // The kit paints into the canvas's item list and returns where it placed the two items;
    // motion, press and focus use those bounds until the next draw.
    const auto bounds = tovrin::draw_shutdown_panel(canvas_->list(), context_.draw, canvas_->width(),
                                                    s.shutdown_choice_var, s.shutdown_hover, s.shutdown_pressed);
    s.shutdown_choice_bounds = bounds.choice;
    s.shutdown_program_bounds = bounds.program;
    // Decorating follows the kit's drawing so the focus mark goes into the list just painted.
    if (focus_) focus_->decorate(canvas_->list());
    canvas_->redraw();
}

void ShutdownPanel::handle_motion(double x, double y) {
    auto& s = feature_.state();
    const auto hit =
        draw::hit_test_bounds(x, y, {{"choice", s.shutdown_choice_bounds}, {"program", s.shutdown_program_bounds}});
    if (hit) {
        canvas_->setCursor(Qt::PointingHandCursor);
    } else {
        canvas_->unsetCursor();
    }
    const std::string hover = hit.value_or("");
    // The panel redraws only when the hovered item changes, not on every pointer move.
    if (hover != s.shutdown_hover) {
        s.shutdown_hover = hover;
        draw_shutdown_panel();
    }
}

void ShutdownPanel::handle_press(double x, double y) {
    auto& s = feature_.state();
    const auto hit =
        draw::hit_test_bounds(x, y, {{"choice", s.shutdown_choice_bounds}, {"program", s.shutdown_program_bounds}});
    if (!hit) return;
    s.shutdown_pressed = *hit;
    draw_shutdown_panel();
    // The pressed look lasts 120 ms for the selector and 130 ms for the button; timers_ is scoped
    // to the panel, so a flash due after the panel is gone is never run.
    timers_.after(*hit == "choice" ? 120 : 130, [this] {
        feature_.state().shutdown_pressed.clear();
        draw_shutdown_panel();
    });
    // The action runs at once, while the pressed look is still on screen.
    if (*hit == "choice") {
        open_choice_menu();
    } else {
        feature_.run_choice(context_.lang);
    }
}

void ShutdownPanel::open_choice_menu() {
    auto* menu = new QMenu(canvas_);
    menu->setObjectName("shutdown_menu");
    // The menu deletes itself when closed, so each opening builds a fresh one without leaving old
    // menus behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const DrawContext& ctx = context_.draw;
    menu->setStyleSheet(qs("QMenu { background-color: " + ctx.color("card") + "; color: " + ctx.color("text") +
                           "; } QMenu::item:selected { background-color: " + ctx.color("accent") +
                           "; color: #ffffff; }"));
    menu->setAccessibleName(qs(pick(context_.lang, "Délai avant l'arrêt", "Delay before shutdown")));
    QAction* chosen = nullptr;
    for (const auto& choice : SHUTDOWN_CHOICES()) {
        const std::string text(choice.text);
        // Each action writes its own text into the state and redraws, so the selector shows the
        // newly chosen delay.
        QAction* action = menu->addAction(qs(text), [this, text] {
            feature_.state().shutdown_choice_var = text;
            draw_shutdown_panel();
        });
        if (text == feature_.state().shutdown_choice_var) chosen = action;
    }
    // Opened from the keyboard, the arrows start from the delay shown.
    if (chosen) menu->setActiveAction(chosen);
    // The point is given in canvas coordinates and mapped to the screen; popup returns at once,
    // and the pick arrives later through an action.
    menu->popup(canvas_->mapToGlobal(QPoint(95, 45)));
}

}  // namespace tovrin::gui
