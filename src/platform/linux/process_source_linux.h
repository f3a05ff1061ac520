#pragma once
// Processes from /proc: one pass over it per listing, the details of one PID from its own
// files, the owning Debian package as publisher, and signals for the actions. Every path is
// taken under a root folder so tests can point the reader at a fixture tree.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"

namespace tovrin::platform {

// What /proc/PID/stat says, the fields this reader uses.
struct ProcStat {
    std::string comm;
    char state = '?';
    long long ppid = 0;
    unsigned long flags = 0;
    unsigned long long utime = 0, stime = 0;  // clock ticks
    long long threads = 0;
    unsigned long long starttime = 0;  // clock ticks after boot
    long long rss_pages = 0;
    bool kernel_thread() const;
};
// None for a text that is not a stat line.
std::optional<ProcStat> parse_proc_stat(std::string_view text);

// The package named by `dpkg-query -S` output for exactly path; none when none owns it.
std::optional<std::string> dpkg_owner_from_output(std::string_view output, std::string_view path);

struct LinuxProcessOptions {
    long clock_ticks = 0;  // 0: the system's
    long page_size = 0;    // 0: the system's
    int cpu_count = 0;     // 0: the online processors
    long long self_pid = 0;  // 0: this program's
};

class LinuxProcessSource : public ProcessSource {
public:
    // runner: for the package owner query (none: no publisher).
    explicit LinuxProcessSource(std::filesystem::path root = "/", std::shared_ptr<ProcessRunner> runner = {},
                                LinuxProcessOptions options = {});

    std::optional<ProcessListing> list_processes() override;
    ProcessDetails process_details(long long pid) override;
    // PID 1, kernel threads and this program.
    bool refuses(long long pid) const override;
    ProcessActionResult stop_process(long long pid) override;     // SIGTERM
    ProcessActionResult suspend_process(long long pid) override;  // SIGSTOP
    ProcessActionResult resume_process(long long pid) override;   // SIGCONT
    bool open_folder(const std::string& path) override;

    std::optional<std::string> package_owner(const std::string& path);

private:
    std::optional<double> uptime_seconds() const;

    std::filesystem::path root_;
    std::shared_ptr<ProcessRunner> runner_;
    LinuxProcessOptions options_;
};

}  // namespace tovrin::platform
