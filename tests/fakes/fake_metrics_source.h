#pragma once
// Metrics port for tests: each reading answers what the test last set (none = the call fails);
// disk readings are counted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/metrics_source.h"

namespace tovrin::testing {

inline InterfaceRow up_interface(std::string alias, std::uint64_t link, std::uint64_t in, std::uint64_t out) {
    InterfaceRow row;
    row.alias = std::move(alias);
    row.oper_status = OPER_STATUS_UP;
    row.receive_link_speed = link;
    row.transmit_link_speed = link;
    row.in_octets = in;
    row.out_octets = out;
    return row;
}

class FakeMetricsSource : public MetricsSource {
public:
    std::optional<SystemTimes> times;
    std::optional<MemoryLoad> memory;
    std::optional<std::vector<InterfaceRow>> interfaces;
    double now = 100.0;
    std::uint64_t ticks = 0;

    std::optional<double> disk_value;
    int disk_calls = 0;

    std::optional<SystemTimes> system_times() override { return times; }
    std::optional<MemoryLoad> memory_status() override { return memory; }
    std::optional<std::vector<InterfaceRow>> interface_table() override { return interfaces; }

    std::optional<double> disk_busy_percent() override {
        ++disk_calls;
        return disk_value;
    }

    std::uint64_t tick_count_ms() override { return ticks; }
    double now_seconds() override { return now; }

    // Sets idle and total (kernel + user, kernel holding the idle time).
    void set_times(std::uint64_t idle, std::uint64_t total) {
        const std::uint64_t busy = total - idle;
        times = SystemTimes{idle, idle + busy / 2, busy - busy / 2};
    }
};

}  // namespace tovrin::testing
