/*
 * Feeds the Home page from the sampler and carries presses of the Internet switch. Each tick takes
 * a sample, tells listeners, then starts a GPU read on a worker whose result goes back into the
 * sampler. dashboard_figures copies the sampler's current readings into a plain struct for
 * drawing. press_internet_switch moves the switch at once and leaves the work to the registered
 * handler.
 */
#include "core/monitoring/dashboard_feature.h"

#include "core/text/catalog.h"

namespace tovrin {

DashboardFeature::DashboardFeature(Workers& workers, DashboardServices services)
    : sampler_(std::move(services.metrics)), workers_(workers), gpu_(std::move(services.gpu)) {}

void DashboardFeature::tick() {
    sampler_.tick_sample();
    sampled.notify();
    // Without a GPU source the sampler is never given a GPU load here, so the card shows the GPU
    // as not measured.
    if (!gpu_) return;
    // gpu_reading_ keeps one read at a time, so a read slower than a tick is not stacked; the
    // setter runs only once the worker returns.
    workers_.run_then(
        gpu_reading_, [gpu = gpu_] { return gpu->gpu_load_percent(); },
        [this](const std::optional<double>& percent) { sampler_.set_gpu_load(percent); });
}

void DashboardFeature::language_changed(Language lang) { geo_text.set(t(lang, "public_ip_wait")); }

DashboardFigures DashboardFeature::dashboard_figures() const {
    const MetricSampler& m = sampler_;
    DashboardFigures f;
    f.cpu_percent = m.cpu_percent;
    f.cpu_sampled = m.cpu_sampled;
    f.ram_percent = m.ram_percent;
    f.ram_sampled = m.ram_sampled;
    f.ram_text = m.ram_text;
    f.ram_amounts = m.ram_amounts;
    const std::optional<double> gpu = m.gpu_load();
    f.gpu = gpu.value_or(0.0);
    f.gpu_measured = gpu.has_value();
    f.disk_level = m.disk_level;
    f.disk_sampled = m.disk_sampled;
    f.network_level = m.network_level;
    f.network_sampled = m.network_sampled;
    f.network_detail = m.network_detail;
    f.network_online = m.network_online;
    return f;
}

bool DashboardFeature::press_internet_switch() {
    // A press while the handler is still working is ignored and answered with false; the handler
    // clears the flag when it is done.
    if (state_.internet_action_in_progress) return false;
    const bool previous = state_.internet_switch_online;
    state_.internet_action_in_progress = true;
    state_.internet_switch_online = !previous;
    if (internet_handler_) {
        internet_handler_->internet_switch_pressed(previous);
    } else {
        // Nothing can carry the change out: put the switch back.
        state_.internet_switch_online = previous;
        state_.internet_action_in_progress = false;
    }
    return true;
}

}  // namespace tovrin
