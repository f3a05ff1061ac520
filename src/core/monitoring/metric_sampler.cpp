/*
 * Samples processor, memory, network and disk figures from the metrics source on each tick_sample
 * call, in that order. The processor load and the network share both come from the difference
 * between two readings, so the first reading of each only stores a baseline. Results sit in public
 * fields for the GUI thread. cpu_percent, ram_percent, the GPU load and the per-metric map are
 * also written under metrics_mutex_, so metrics_snapshot can copy them from another thread. The
 * network and disk levels reach that map through set_process_metric.
 */
#include "core/monitoring/metric_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/text/format.h"
#include "core/text/strings.h"

namespace tovrin {

namespace {

// Filter-driver views of an adapter repeat the adapter's own counters.
bool is_filter_view(const std::string& alias) {
    // Case-insensitive substring match: an alias containing any marker anywhere is left out of
    // both the counted and the unmeasured totals.
    for (const char* marker : {"wfp", "qos packet scheduler", "native mac layer"})
        if (contains_ascii_ci(alias, marker)) return true;
    return false;
}

// 2^30 bytes, so the memory amounts are binary gigabytes shown with the "Go" unit.
constexpr double BYTES_PER_GIB = 1073741824.0;
constexpr double MIN_NETWORK_INTERVAL_S = 0.2;

}  // namespace

std::string format_network_speed(double bytes_per_second) {
    // Negative rates show as zero. Example: 150000 B/s is 1200000 bits, "1.2 Mbits/s"; 50000 B/s
    // is 400000 bits, "400 Kbits/s".
    const double bits = std::max(0.0, bytes_per_second * 8);
    if (bits >= 1000000) return format_fixed(bits / 1000000, 1) + " Mbits/s";
    return format_fixed(bits / 1000, 0) + " Kbits/s";
}

std::string format_uptime_ms(std::uint64_t ms) {
    if (ms == 0) return "-";
    // Leftover seconds are dropped. Example: 90061000 ms is 90061 s, so 1 day, 3661 s gives 1 h,
    // 61 s gives 1 min: "1 j 1 h 1 min". Any non-zero value under a minute gives "0 min".
    const std::uint64_t s = ms / 1000;
    const std::uint64_t days = s / 86400;
    const std::uint64_t hours = (s % 86400) / 3600;
    const std::uint64_t minutes = (s % 3600) / 60;
    std::string text;
    if (days > 0) text += std::to_string(days) + " j ";
    // With days present the hours always show, even as "0 h".
    if (hours > 0 || days > 0) text += std::to_string(hours) + " h ";
    return text + std::to_string(minutes) + " min";
}

MetricSampler::MetricSampler(std::shared_ptr<MetricsSource> source) : source_(std::move(source)) {}

void MetricSampler::tick_sample() {
    // Read before get_cpu_percent, which stores the first baseline; otherwise the very first tick
    // would already count as sampled.
    const bool had_times = last_cpu_times.has_value();
    if (const auto cpu = get_cpu_percent()) {
        std::lock_guard lock(metrics_mutex_);
        cpu_percent = *cpu;
        // The first reading only starts the interval.
        if (had_times) cpu_sampled = true;
    }
    update_memory_meter();
    update_native_dashboard_metrics();
}

std::optional<int> MetricSampler::get_cpu_percent() {
    if (!source_) return std::nullopt;
    const auto times = source_->system_times();
    if (!times) return std::nullopt;
    const std::uint64_t idle = times->idle;
    const std::uint64_t total = times->kernel + times->user;
    // First reading: keep it as the baseline and report 0, since a load needs an interval.
    if (!last_cpu_times) {
        last_cpu_times = {idle, total};
        return 0;
    }
    // Signed: counters that went back must not wrap into a huge interval.
    const auto delta_total = static_cast<std::int64_t>(total - last_cpu_times->second);
    const auto delta_idle = static_cast<std::int64_t>(idle - last_cpu_times->first);
    last_cpu_times = {idle, total};
    // No time counted (or counters went back): repeat the last percentage instead of dividing by
    // zero or a negative.
    if (delta_total <= 0) return cpu_percent;
    // Example: 300 idle out of 1000 total in the interval gives (1 - 0.3) * 100 = 70.
    const double load = (1.0 - static_cast<double>(delta_idle) / static_cast<double>(delta_total)) * 100.0;
    // Truncation, not rounding: an idle share of 0.4 % still shows as 99.
    if (load <= 0) return 0;
    if (load >= 100) return 100;
    return static_cast<int>(load);
}

void MetricSampler::update_memory_meter() {
    if (!source_) return;
    const auto memory = source_->memory_status();
    if (!memory) return;
    // The reported load is capped at 100.
    const int percent = static_cast<int>(std::min<std::uint32_t>(memory->load_percent, 100));
    // Available is capped at total so the unsigned subtraction cannot wrap. Example: 16 GiB total,
    // 8 GiB available gives "8.0 / 16.0 Go".
    const std::uint64_t available = std::min(memory->available_bytes, memory->total_bytes);
    const double used = static_cast<double>(memory->total_bytes - available) / BYTES_PER_GIB;
    const double total = static_cast<double>(memory->total_bytes) / BYTES_PER_GIB;
    {
        std::lock_guard lock(metrics_mutex_);
        ram_percent = percent;
    }
    ram_amounts = format_fixed(used, 1) + " / " + format_fixed(total, 1) + " Go";
    ram_text = "RAM : " + std::to_string(percent) + "%  (" + ram_amounts + ")";
    ram_sampled = true;
}

std::optional<NetworkTotals> MetricSampler::read_network_totals_native() {
    if (!source_) return std::nullopt;
    const auto table = source_->interface_table();
    if (!table) return std::nullopt;
    NetworkTotals totals;
    for (const InterfaceRow& row : *table) {
        // Only interfaces that are up count, whatever their counters hold.
        if (row.oper_status != OPER_STATUS_UP) continue;
        const std::uint64_t link = std::max(row.receive_link_speed, row.transmit_link_speed);
        if (is_filter_view(row.alias)) continue;
        // No known link speed: its bytes cannot give a share, so they are kept apart for the
        // rate-only case.
        if (link == 0) {
            totals.unmeasured_bytes += row.in_octets + row.out_octets;
            ++totals.unmeasured;
            continue;
        }
        totals.total_bytes += row.in_octets + row.out_octets;
        totals.link_bits += link;
        ++totals.interfaces;
    }
    return totals;
}

void MetricSampler::update_native_dashboard_metrics() {
    const auto totals = read_network_totals_native();
    const double now = source_ ? source_->now_seconds() : 0.0;
    if (!totals) {
        // A failed read republishes the last level and leaves the stored sample, so the next good
        // reading is measured against the older one.
        set_process_metric("network", network_level);
    } else {
        network_online = totals->interfaces > 0 || totals->unmeasured > 0;
        // Offline is a measurement (no traffic); online, a share needs two readings.
        if (network_sample || !network_online) network_sampled = true;
        // Only speedless interfaces are up: the rate is shown but the level stays 0.
        if (network_sample && totals->interfaces == 0 && totals->unmeasured > 0) {
            const double dt = std::max(MIN_NETWORK_INTERVAL_S, now - network_sample->time);
            const std::uint64_t before = network_sample->unmeasured_bytes;
            const double delta_bytes =
                totals->unmeasured_bytes >= before ? static_cast<double>(totals->unmeasured_bytes - before) : 0.0;
            network_level = 0;  // no link to take a share of
            network_detail = format_network_speed(delta_bytes / dt);
            set_process_metric("network", network_level);
        } else if (network_sample) {
            const double dt = std::max(MIN_NETWORK_INTERVAL_S, now - network_sample->time);
            // A counter that went down (adapter reset) counts as no traffic.
            const double delta_bytes = totals->total_bytes >= network_sample->total_bytes
                                           ? static_cast<double>(totals->total_bytes - network_sample->total_bytes)
                                           : 0.0;
            const double rate = delta_bytes / dt;
            // Capacity falls back to the previous reading's link speed, then to 1 so the division
            // never uses zero.
            double capacity = static_cast<double>(totals->link_bits);
            if (capacity == 0) capacity = static_cast<double>(network_sample->link_bits);
            if (capacity == 0) capacity = 1;
            // Example: 12500000 bytes over 1 s on a 1000000000-bit link is 100000000 bits, so 10
            // %.
            network_level = std::clamp(rate * 8 / capacity * 100, 0.0, 100.0);
            network_detail = format_network_speed(rate);
            set_process_metric("network", network_level);
        } else if (network_online) {
            network_detail = "0 Kbits/s";
        }
        // Stored after every successful read, the first included, as the base of the next
        // interval.
        network_sample = NetworkSample{now, totals->total_bytes, totals->link_bits, totals->unmeasured_bytes};
    }
    update_disk_metric();
    // Published again even when update_disk_metric returned early, so the map keeps the last disk
    // level.
    set_process_metric("disk", disk_level);
}

void MetricSampler::update_disk_metric() {
    if (!source_) return;
    const auto value = source_->disk_busy_percent();
    if (!value || std::isnan(*value)) return;
    disk_level = std::clamp(*value, 0.0, 100.0);
    disk_sampled = true;
    set_process_metric("disk", disk_level);
}

// Returns 0 without a source.
std::uint64_t MetricSampler::get_tick_count_ms() { return source_ ? source_->tick_count_ms() : 0; }

MetricsSnapshot MetricSampler::metrics_snapshot() const {
    std::lock_guard lock(metrics_mutex_);
    return {cpu_percent, ram_percent, process_metric_values, gpu_load_};
}

void MetricSampler::set_gpu_load(std::optional<double> percent) {
    // A non-finite reading becomes 0, any other is clamped, e.g. 130 becomes 100.
    if (percent) percent = std::isfinite(*percent) ? std::clamp(*percent, 0.0, 100.0) : 0.0;
    std::lock_guard lock(metrics_mutex_);
    gpu_load_ = percent;
    process_metric_values["gpu"] = percent.value_or(0.0);
}

std::optional<double> MetricSampler::gpu_load() const {
    std::lock_guard lock(metrics_mutex_);
    return gpu_load_;
}

void MetricSampler::replace_process_metric_values(std::map<std::string, double> values) {
    std::lock_guard lock(metrics_mutex_);
    // The GPU reading is the sampler's own; a process sample carries the one it started with.
    if (gpu_load_) values["gpu"] = *gpu_load_;
    process_metric_values = std::move(values);
}

void MetricSampler::set_process_metric(const std::string& key, double value) {
    std::lock_guard lock(metrics_mutex_);
    process_metric_values[key] = value;
}

}  // namespace tovrin
