#pragma once
// Live processor, memory, network and disk figures, sampled at every tick of the main window
// from the metrics port. Every failure of the port is silent and leaves the last figures.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/ports/metrics_source.h"

namespace tovrin {

// Previous network reading: when it was taken and what the counted interfaces showed.
struct NetworkSample {
    double time = 0;               // seconds, from MetricsSource::now_seconds
    std::uint64_t total_bytes = 0; // received + sent, all counted interfaces
    std::uint64_t link_bits = 0;   // combined link speed, bits per second
    std::uint64_t unmeasured_bytes = 0;  // received + sent, up interfaces of no known speed
};

struct NetworkTotals {
    std::uint64_t total_bytes = 0;
    std::uint64_t link_bits = 0;
    int interfaces = 0;  // counted interfaces
    // Up but of no known link speed (virtual links on Linux): online, their rate shown only
    // when no counted interface gives a share of a link.
    std::uint64_t unmeasured_bytes = 0;
    int unmeasured = 0;
};

// What the process worker copies on its own thread.
struct MetricsSnapshot {
    int cpu_percent = 0;
    int ram_percent = 0;
    std::map<std::string, double> process_metric_values;
    std::optional<double> gpu_load;  // none: not measured
};

// "0 Kbits/s" .. "999 Kbits/s", then "1.0 Mbits/s" (decimal units, halves to even).
std::string format_network_speed(double bytes_per_second);
// "-" for 0; else "[d j ][h h ]m min".
std::string format_uptime_ms(std::uint64_t ms);

class MetricSampler {
public:
    // A null source behaves as one whose every reading fails.
    explicit MetricSampler(std::shared_ptr<MetricsSource> source);
    MetricSampler(const MetricSampler&) = delete;
    MetricSampler& operator=(const MetricSampler&) = delete;

    // GUI thread only. cpu_percent and ram_percent are written under the snapshot lock, so
    // read them directly on the GUI thread and through metrics_snapshot() elsewhere.
    int cpu_percent = 0;
    int ram_percent = 0;
    std::string ram_text = "RAM : -";
    std::string ram_amounts;  // "6.9 / 15.9 Go", of the same reading as ram_percent
    // Whether each figure has been measured: the processor, the network share and the disk
    // need two readings, the memory one.
    bool cpu_sampled = false;
    bool ram_sampled = false;
    bool network_sampled = false;
    bool disk_sampled = false;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> last_cpu_times;  // (idle, total)
    double network_level = 0;
    std::string network_detail = "0 Kbits/s";
    bool network_online = false;
    std::optional<NetworkSample> network_sample;
    double disk_level = 0.0;

    // One tick: processor, memory, then network and disk.
    void tick_sample();

    // None when the system times cannot be read.
    std::optional<int> get_cpu_percent();
    void update_memory_meter();
    void update_native_dashboard_metrics();
    std::optional<NetworkTotals> read_network_totals_native();
    // A reading that fails or is not a number leaves the last level.
    void update_disk_metric();
    std::uint64_t get_tick_count_ms();

    // Any thread.
    MetricsSnapshot metrics_snapshot() const;
    // The process worker's whole-map replacement.
    void replace_process_metric_values(std::map<std::string, double> values);
    // GUI thread: the machine-wide GPU load a worker read; none when nothing reports one.
    // It also becomes process_metric_values["gpu"] (0 when none).
    void set_gpu_load(std::optional<double> percent);
    // Any thread.
    std::optional<double> gpu_load() const;

private:
    void set_process_metric(const std::string& key, double value);

    std::shared_ptr<MetricsSource> source_;
    mutable std::mutex metrics_mutex_;
    std::optional<double> gpu_load_;
    std::map<std::string, double> process_metric_values{
        {"cpu", 0.0}, {"ram", 0.0}, {"gpu", 0.0}, {"disk", 0.0}, {"network", 0.0}};
};

}  // namespace tovrin
