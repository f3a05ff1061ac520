#pragma once
// Port: the raw load readings of the machine, without starting any child process.
// Every reading may fail; a failure is an empty result, never an exception.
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

    // Disk activity ("% Disk Time" of all physical disks together, a rate between two
    // collections; may exceed 100 with several busy disks).
    // Opens the counter and collects once; false leaves nothing open.
    virtual bool open_disk_counter() = 0;
    // Takes a new collection; false when the counter is not open or the collection failed.
    virtual bool collect_disk_counter() = 0;
    // The value between the last two collections; none when it cannot be formed.
    virtual std::optional<double> read_disk_counter() = 0;

    // Milliseconds since the system started; 0 when unavailable.
    virtual std::uint64_t tick_count_ms() = 0;
    // Monotonic time in seconds, from an arbitrary origin.
    virtual double now_seconds() = 0;
};

}  // namespace tovrin
