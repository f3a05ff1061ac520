#pragma once
// The Home page: metric cards, Internet control card, quick information, shutdown panel and
// the most active processes. Widgets only; the figures and states live on its features.
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "core/sysinfo/system_info.h"

#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/monitoring/dashboard.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"
#include "gui/monitoring/shutdown_panel.h"

class QWidget;
class QVBoxLayout;

namespace tovrin {
class DashboardFeature;
class SystemInfoFeature;
class ProcessFeature;
}  // namespace tovrin

namespace tovrin::gui {

class CanvasView;

class DashboardPage final : public Page {
public:
    DashboardPage(const PageContext& context, QWidget* page);
    ~DashboardPage() override;

    // The tick: the five cards, the quick information, the Internet card. Cards move toward a
    // new sample on an easing timer of their own, stopped once every card shows its figure.
    void draw_tick() override { draw_all(); }
    // The Internet card's wave, painted alone over its strip of the card.
    bool animates() const override { return true; }
    void animate() override;

    void draw_all();
    void draw_dashboard_metric(const std::string& key);
    void draw_dashboard_quick_info();
    void draw_network_card();
    void draw_shutdown_panel() { shutdown_.draw_shutdown_panel(); }
    void draw_top_processes();

    CanvasView* metric_canvas(const std::string& key) const;
    CanvasView* network_canvas() const { return network_canvas_; }
    CanvasView* wave_canvas() const { return wave_canvas_; }
    bool easing() const { return easing_timer_ != 0; }
    CanvasView* quick_info_canvas() const { return quick_info_canvas_; }
    CanvasView* shutdown_canvas() const { return shutdown_.canvas(); }
    CanvasView* processes_canvas() const { return processes_canvas_; }

private:
    void build_top_band(QWidget* page, QVBoxLayout* column);
    void build_main_band(QWidget* page, QVBoxLayout* column);
    void handle_network_card_click(double x, double y);
    void handle_network_card_motion(double x, double y);
    NetworkCardState network_state() const;
    void draw_network_wave();
    void place_wave();
    // One easing frame of the cards; the timer goes on while one has not reached its figure.
    void ease_cards();
    bool cards_reached() const;
    void start_easing();

    PageContext context_;
    Workers timers_;  // cut with the page: a late press flash never reaches it
    DashboardFeature& dashboard_;
    SystemInfoFeature& system_info_;
    ProcessFeature& processes_;
    ShutdownPanel shutdown_;
    std::map<std::string, QPointer<CanvasView>> metric_canvases_;
    QPointer<CanvasView> network_canvas_;
    QPointer<CanvasView> wave_canvas_;  // child of network_canvas_, over the wave's strip
    bool wave_flat_drawn_ = false;      // an inactive wave does not move: drawn once
    // What each card shows toward, all from one sample, and what it was last drawn with.
    std::map<std::string, MetricCardValue> card_targets_;
    struct DrawnCard {
        MetricCardLook look;
        std::string detail;
        int width = 0, height = 0;
    };
    std::map<std::string, DrawnCard> drawn_cards_;
    // A sample was taken while Home was not seen: the next draw shows the figures at once
    // instead of easing from what was on screen when it was left.
    bool cards_stale_ = true;
    TimerId easing_timer_ = 0;
    Notifier<>::Subscription sampled_subscription_;
    QPointer<CanvasView> quick_info_canvas_;
    QPointer<CanvasView> processes_canvas_;
    SystemInfo dashboard_info_data_;
    Notifier<SystemInfo>::Subscription record_subscription_;
    Notifier<>::Subscription top_subscription_;
    unsigned geo_subscription_ = 0;
    Notifier<>::Subscription network_subscription_;
};

std::unique_ptr<Page> build_dashboard_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
