#pragma once
// Port: the raw load readings of the machine, without starting any child process.
// Every reading may fail; a failure is an empty result, never an exception.
// Threads: the GUI thread's tick only (MetricSampler); a source keeps its previous reading
// unguarded.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// Processor times since start-up, in 100 ns units. kernel includes idle, as on Windows.
struct SystemTimes {
    std::uint64_t idle = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};

struct MemoryLoad {
    std::uint32_t load_percent = 0;  // physical memory in use
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

// Operational states of an interface (RFC 2863 numbering, as Windows and Linux use it).
inline constexpr std::uint32_t OPER_STATUS_UP = 1;
inline constexpr std::uint32_t OPER_STATUS_DOWN = 2;

struct InterfaceRow {
    std::string alias;  // UTF-8
    std::uint32_t oper_status = OPER_STATUS_DOWN;
    std::uint64_t transmit_link_speed = 0;  // bits per second; 0 when unknown
    std::uint64_t receive_link_speed = 0;
    std::uint64_t in_octets = 0;  // byte counters since the interface came up
    std::uint64_t out_octets = 0;
};

class MetricsSource {
public:
    virtual ~MetricsSource() = default;

    virtual std::optional<SystemTimes> system_times() = 0;
    virtual std::optional<MemoryLoad> memory_status() = 0;
    // Every interface the system lists, filtered by nobody.
    virtual std::optional<std::vector<InterfaceRow>> interface_table() = 0;

    // Disk activity since the previous call ("% Disk Time" of all physical disks together;
    // may exceed 100 with several busy disks). None on the first call, which only takes the
    // starting point, and whenever the reading fails; a later call tries again.
    virtual std::optional<double> disk_busy_percent() = 0;

    // Milliseconds since the system started; 0 when unavailable.
    virtual std::uint64_t tick_count_ms() = 0;
    // Monotonic time in seconds, from an arbitrary origin.
    virtual double now_seconds() = 0;
};

}  // namespace tovrin
