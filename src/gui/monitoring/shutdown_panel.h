#pragma once
// The Home page's shutdown panel: the delay selector and the button, drawn on one canvas; Tab
// and the arrows ring one or the other, Enter and Space press it.
#include <QPointer>

#include "core/app/workers.h"
#include "core/monitoring/shutdown_feature.h"
#include "gui/app/page_context.h"
#include "gui/widgets/canvas_items.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;

class ShutdownPanel {
public:
    ShutdownPanel(const PageContext& context, ShutdownFeature& feature);
    ~ShutdownPanel();
    ShutdownPanel(const ShutdownPanel&) = delete;
    ShutdownPanel& operator=(const ShutdownPanel&) = delete;
    // The card with its title and canvas.
    QWidget* build(QWidget* parent);
    void draw_shutdown_panel();
    CanvasView* canvas() const { return canvas_; }
    CanvasItemFocus* focus() const { return focus_; }

private:
    void handle_press(double x, double y);
    void handle_motion(double x, double y);
    void open_choice_menu();

    PageContext context_;
    Workers timers_;  // cut with the panel: a late press flash never reaches it
    ShutdownFeature& feature_;
    QPointer<CanvasView> canvas_;
    QPointer<CanvasItemFocus> focus_;
};

}  // namespace tovrin::gui
