#pragma once
// The Home page's shutdown panel: the delay selector and the button, drawn on one canvas.
#include <QPointer>

#include "core/monitoring/shutdown_feature.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;
class GarrowApp;

class ShutdownPanel {
public:
    ShutdownPanel(GarrowApp& app, ShutdownFeature& feature);
    // The card with its title and canvas.
    QWidget* build(QWidget* parent);
    void draw_shutdown_panel();
    CanvasView* canvas() const { return canvas_; }

private:
    void handle_press(double x, double y);
    void handle_motion(double x, double y);
    void open_choice_menu();

    GarrowApp& app_;
    ShutdownFeature& feature_;
    QPointer<CanvasView> canvas_;
};

}  // namespace tovrin::gui
