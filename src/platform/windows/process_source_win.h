#pragma once
// Processes on Windows: the system's process table for the listing (tasklist, then
// GetProcessTimes for each listed PID, when the table cannot be read), PowerShell for the
// details, taskkill and ntdll's suspend and resume.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"

namespace tovrin::platform {

class WindowsProcessSource : public ProcessSource {
public:
    // The listing read without starting a program; none when it failed.
    using TableReader = std::function<std::optional<std::vector<ProcessEntry>>()>;

    // The system's own process table (no program started).
    static TableReader default_table();

    // tasklist: the program that lists the processes when the table reader fails (or is
    // empty), by default the system's own. system_root: the Windows folder, where taskkill
    // (System32) and explorer are started from; empty leaves their bare names to the runner,
    // which looks in the system folders only.
    explicit WindowsProcessSource(std::shared_ptr<ProcessRunner> runner, std::string tasklist = "tasklist",
                                  TableReader table = default_table(), std::string system_root = {});

    std::optional<ProcessListing> list_processes() override;
    ProcessDetails process_details(long long pid) override;
    ProcessActionResult stop_process(long long pid) override;
    ProcessActionResult suspend_process(long long pid) override;
    ProcessActionResult resume_process(long long pid) override;
    bool open_folder(const std::string& path) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::string tasklist_;
    TableReader table_;
    std::string system_root_;
};

// Processor time (seconds) and creation time of pid through a limited-query handle; none
// where access is denied or the process is gone.
struct ProcessTimes {
    double cpu_seconds = 0;
    std::uint64_t created = 0;
};
std::optional<ProcessTimes> process_times(long long pid);

}  // namespace tovrin::platform
