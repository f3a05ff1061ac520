#pragma once
// The Home page: metric cards, Internet control card, quick information, shutdown panel and
// the most active processes. Widgets only; every figure lives on the main window.
#include <QPointer>
#include <map>
#include <string>

#include "core/sysinfo/system_info.h"

class QWidget;
class QVBoxLayout;

namespace tovrin::gui {

class CanvasView;
class GarrowApp;

class DashboardPage {
public:
    DashboardPage(GarrowApp& app, QWidget* page);

    // Redraws of the tick: the five cards, the quick information, the Internet card.
    void draw_all();
    void draw_dashboard_metric(const std::string& key);
    void draw_dashboard_quick_info();
    void draw_network_card();
    void draw_shutdown_panel();
    void draw_top_processes();

    CanvasView* metric_canvas(const std::string& key) const;
    CanvasView* network_canvas() const { return network_canvas_; }
    CanvasView* quick_info_canvas() const { return quick_info_canvas_; }
    CanvasView* shutdown_canvas() const { return shutdown_canvas_; }
    CanvasView* processes_canvas() const { return processes_canvas_; }

private:
    void build_top_band(QWidget* page, QVBoxLayout* column);
    void build_main_band(QWidget* page, QVBoxLayout* column);
    QWidget* build_shutdown_panel(QWidget* parent);
    void handle_network_card_click(double x, double y);
    void handle_network_card_motion(double x, double y);
    void handle_shutdown_press(double x, double y);
    void handle_shutdown_motion(double x, double y);
    void open_choice_menu();

    GarrowApp& app_;
    std::map<std::string, QPointer<CanvasView>> metric_canvases_;
    QPointer<CanvasView> network_canvas_;
    QPointer<CanvasView> quick_info_canvas_;
    QPointer<CanvasView> shutdown_canvas_;
    QPointer<CanvasView> processes_canvas_;
    SystemInfo dashboard_info_data_;
};

}  // namespace tovrin::gui
