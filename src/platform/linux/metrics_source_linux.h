#pragma once
// Load readings from /proc and /sys. Every path is taken under a root folder, so tests can
// point the reader at a fixture tree.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/ports/metrics_source.h"

namespace tovrin::platform {

class LinuxMetricsSource : public MetricsSource {
public:
    // clock: monotonic seconds (default: the steady clock); user_hz: /proc/stat ticks per
    // second (0: the system's value).
    explicit LinuxMetricsSource(std::filesystem::path root = "/", std::function<double()> clock = {},
                                long user_hz = 0);

    std::optional<SystemTimes> system_times() override;
    std::optional<MemoryLoad> memory_status() override;
    std::optional<std::vector<InterfaceRow>> interface_table() override;
    std::optional<double> disk_busy_percent() override;
    std::uint64_t tick_count_ms() override;
    double now_seconds() override;

    // Busy milliseconds (io_ticks) of every whole physical disk, by name.
    std::optional<std::map<std::string, std::uint64_t>> disk_busy_ms();

private:
    // The files read at every tick stay open (a name looked up twice a second costs as much as
    // its read); at most MAX_KEPT of them.
    class KeptFiles {
    public:
        KeptFiles() = default;
        KeptFiles(const KeptFiles&) = delete;
        KeptFiles& operator=(const KeptFiles&) = delete;
        ~KeptFiles();
        std::optional<std::string> read(const std::filesystem::path& path);
        void forget_under(const std::filesystem::path& folder);

    private:
        static constexpr std::size_t MAX_KEPT = 64;
        std::map<std::string, int> fds_;
    };

    struct DiskSample {
        double time = 0;
        std::map<std::string, std::uint64_t> busy_ms;
    };
    std::optional<DiskSample> take_disk_sample();
    bool is_whole_disk(const std::string& name);

    std::filesystem::path root_;
    std::function<double()> clock_;
    long user_hz_;
    std::optional<DiskSample> disk_last_;  // the reading of the previous call
    std::map<std::string, bool> loopback_;     // by interface name, while it is listed
    std::map<std::string, bool> whole_disks_;  // by device name
    KeptFiles files_;
};

}  // namespace tovrin::platform
