#pragma once
// The Home page's long-lived half: the sampler fed at every tick, the figures and card states
// the page draws from, the location line of the quick information, and the Internet switch.
#include <memory>
#include <string>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/text_var.h"
#include "core/app/workers.h"
#include "core/ports/gpu_load.h"
#include "core/monitoring/dashboard.h"
#include "core/monitoring/metric_sampler.h"

namespace tovrin {

// Whoever carries out a press of the Internet switch (the Internet control).
class InternetSwitchHandler {
public:
    virtual ~InternetSwitchHandler() = default;
    // previous: the switch state before the press. Clears internet_action_in_progress when done.
    virtual void internet_switch_pressed(bool previous) = 0;
};

struct DashboardServices {
    std::shared_ptr<MetricsSource> metrics;
    // Read on a worker at every tick (one read at a time); none: the GPU card says it is not
    // measured.
    std::shared_ptr<GpuLoadSource> gpu;
};

class DashboardFeature final : public Feature {
public:
    DashboardFeature(Workers& workers, DashboardServices services);

    void tick() override;
    void language_changed(Language lang) override;

    MetricSampler& sampler() { return sampler_; }
    const MetricSampler& sampler() const { return sampler_; }
    DashboardFigures dashboard_figures() const;
    DashboardState& state() { return state_; }
    // After each tick's sample, whether or not anything is drawn.
    Notifier<> sampled;

    // The location line and the address of the quick information.
    TextVar geo_text;
    std::string public_ip;

    // A press on the switch: it moves at once and the handler carries the change out; with no
    // handler it goes back. False when ignored because an action is still running.
    bool press_internet_switch();
    void set_internet_switch_handler(InternetSwitchHandler* handler) { internet_handler_ = handler; }
    // The switch or the network figures changed outside a tick: the card redraws at once.
    void refresh_network_action() { network_action_changed.notify(); }
    Notifier<> network_action_changed;

private:
    MetricSampler sampler_;
    Workers& workers_;
    std::shared_ptr<GpuLoadSource> gpu_;
    BusyFlag gpu_reading_;
    DashboardState state_;
    InternetSwitchHandler* internet_handler_ = nullptr;
};

}  // namespace tovrin
