#pragma once
// Processes on Windows: tasklist for the listing, GetProcessTimes for the processor time of
// each listed PID, PowerShell for the details, taskkill and ntdll's suspend and resume.
#include <memory>
#include <string>

#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"

namespace tovrin::platform {

class WindowsProcessSource : public ProcessSource {
public:
    // tasklist: the program that lists the processes, by default the system's own.
    explicit WindowsProcessSource(std::shared_ptr<ProcessRunner> runner, std::string tasklist = "tasklist")
        : runner_(std::move(runner)), tasklist_(std::move(tasklist)) {}

    std::optional<ProcessListing> list_processes() override;
    ProcessDetails process_details(long long pid) override;
    ProcessActionResult stop_process(long long pid) override;
    ProcessActionResult suspend_process(long long pid) override;
    ProcessActionResult resume_process(long long pid) override;
    void open_folder(const std::string& path) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::string tasklist_;
};

// Processor time (seconds) and creation time of pid through a limited-query handle; none
// where access is denied or the process is gone.
struct ProcessTimes {
    double cpu_seconds = 0;
    std::uint64_t created = 0;
};
std::optional<ProcessTimes> process_times(long long pid);

}  // namespace tovrin::platform
