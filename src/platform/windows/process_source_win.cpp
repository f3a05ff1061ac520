/*
 * Serves the process port on Windows. The listing comes from a table reader, falling back to
 * tasklist through the runner, with creation and processor times added per PID. Details come from
 * PowerShell, with the image path from the system as a fallback. Stopping runs taskkill,
 * suspending and resuming call ntdll directly, and opening a folder starts explorer. The runner is
 * shared with the rest of the program, and the programs started from system_root are resolved to
 * full paths when system_root is set.
 */
#include "platform/windows/process_source_win.h"

#include <windows.h>

#include <cstdio>

#include "core/app/log.h"
#include "core/processes/process_details.h"
#include "core/processes/tasklist.h"
#include "core/programs/elevated_runner.h"
#include "core/text/strings.h"
#include "platform/platform.h"
#include "platform/windows/process_table_win.h"
#include "platform/windows/win_api.h"

namespace tovrin::platform {

namespace {

constexpr DWORD SUSPEND_RESUME_ACCESS = 0x0800;  // PROCESS_SUSPEND_RESUME
constexpr DWORD LIMITED_QUERY_ACCESS = 0x1000;   // PROCESS_QUERY_LIMITED_INFORMATION

// NtSuspendProcess and NtResumeProcess: an NTSTATUS (0 for success) from a process handle.
using NtProcessCall = LONG(WINAPI*)(HANDLE);

// The function is looked up on every call. When ntdll has no such export, nt_call leaves its
// status at -1, which counts as a failure.
NtProcessCall ntdll_call(const char* name) { return find_function<NtProcessCall>(GetModuleHandleW(L"ntdll.dll"), name); }

// Seconds from the performance counter, or from the tick count when the counter is unavailable.
// Only differences between two readings mean anything.
double steady_seconds() {
    LARGE_INTEGER frequency{}, now{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&now))
        return static_cast<double>(GetTickCount64()) / 1000.0;
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int logical_processors() {
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (count > 0) return static_cast<int>(count);
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

// A pid must be positive and fit in a DWORD before it can go to OpenProcess.
bool valid_pid(long long pid) { return pid > 0 && pid <= 0xFFFFFFFFLL; }

// On failure the result carries either failure_key or, when that is null, the function's name and
// its status as "0x" plus eight hex digits. A missing export gives status -1, which prints as
// "0xFFFFFFFF".
ProcessActionResult nt_call(long long pid, const char* name, const char* failure_key) {
    if (!valid_pid(pid)) return {false, "windows_open_denied", {}};
    HANDLE process = OpenProcess(SUSPEND_RESUME_ACCESS, FALSE, static_cast<DWORD>(pid));
    if (!process) return {false, "windows_open_denied", {}};
    LONG status = -1;
    if (auto call = ntdll_call(name)) status = call(process);
    CloseHandle(process);
    if (status == 0) return {true, {}, {}};
    char code[32];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return {false, failure_key ? failure_key : "", failure_key ? "" : std::string(name) + " " + code};
}

}  // namespace

std::optional<ProcessTimes> process_times(long long pid) {
    if (!valid_pid(pid)) return std::nullopt;
    HANDLE process = OpenProcess(LIMITED_QUERY_ACCESS, FALSE, static_cast<DWORD>(pid));
    if (!process) return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    const BOOL ok = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    // FILETIME counts 100-nanosecond units, so kernel plus user time of 25,000,000 units gives 2.5
    // seconds. The creation time is kept in raw units.
    return ProcessTimes{static_cast<double>(filetime_to_int(kernel) + filetime_to_int(user)) / 1e7,
                        filetime_to_int(created)};
}

WindowsProcessSource::WindowsProcessSource(std::shared_ptr<ProcessRunner> runner, std::string tasklist,
                                           TableReader table, std::string system_root)
    : runner_(std::move(runner)),
      tasklist_(std::move(tasklist)),
      table_(std::move(table)),
      system_root_(std::move(system_root)) {}

WindowsProcessSource::TableReader WindowsProcessSource::default_table() { return read_process_table; }

std::optional<ProcessListing> WindowsProcessSource::list_processes() {
    std::optional<std::vector<ProcessEntry>> entries;
    try {
        // An exception from the table reader is logged and treated like a failed read.
        if (table_) entries = table_();
    } catch (...) {
        log_exception(LogLevel::warning, "processes", "the process table");
    }
    // An empty table is treated like a failed one, since a live system always has processes.
    if (!entries || entries->empty()) {
        entries = read_tasklist(*runner_, tasklist_);
        if (!entries) return std::nullopt;
        for (auto& e : *entries) {
            if (const auto times = process_times(e.pid)) {
                e.cpu_seconds = times->cpu_seconds;
                e.start_mark = times->created;
            }
        }
    }
    ProcessListing listing;
    listing.cpu_count = logical_processors();
    listing.wall_seconds = steady_seconds();
    listing.entries = std::move(*entries);
    return listing;
}

ProcessDetails WindowsProcessSource::process_details(long long pid) {
    // PowerShell's answer comes first. The system's image path fills in only when that answer has
    // no path.
    ProcessDetails details = fetch_process_details_powershell(*runner_, pid);
    // Without PowerShell's answer the path is still known to the system.
    if (!details.path || details.path->empty()) {
        if (auto path = process_image_path(pid)) details.path = std::move(*path);
    }
    return details;
}

ProcessActionResult WindowsProcessSource::stop_process(long long pid) {
    RunOptions options;
    options.capture = true;
    options.timeout_seconds = 10.0;  // taskkill /F ends within a second; past this it is hung
    RunResult r;
    try {
        const std::string taskkill = system_root_.empty() ? "taskkill" : system32_file(system_root_, "taskkill.exe");
        r = runner_->run({taskkill, "/PID", std::to_string(pid), "/F"}, options);
    } catch (...) {
        log_exception(LogLevel::warning, "processes", "taskkill");
        r = RunResult{};
    }
    // Success needs all three: the program started, it ended before the ten seconds ran out, and
    // it exited with code zero.
    if (r.started && !r.timed_out && r.exit_code == 0) return {true, {}, {}};
    if (r.timed_out) return {false, "windows_stop_timed_out", {}};
    // The first non-empty text is returned, stderr before stdout, as taskkill's own explanation.
    // Only when both are empty does the fixed message apply.
    for (const std::string* text : {&r.err, &r.out}) {
        std::string trimmed = trim(*text);
        if (!trimmed.empty()) return {false, {}, trimmed};
    }
    return {false, {}, "Windows a refuse l'action."};
}

ProcessActionResult WindowsProcessSource::suspend_process(long long pid) {
    return nt_call(pid, "NtSuspendProcess", "windows_suspend_denied");
}

ProcessActionResult WindowsProcessSource::resume_process(long long pid) {
    return nt_call(pid, "NtResumeProcess", nullptr);
}

bool WindowsProcessSource::open_folder(const std::string& path) {
    RunOptions options;
    options.capture = false;
    try {
        const std::string explorer =
            system_root_.empty() ? "explorer" : windows_folder_file(system_root_, "explorer.exe");
        // The "/select," argument makes explorer open the folder with the item selected. start
        // does not wait, so the result only says whether explorer started.
        return runner_->start({explorer, "/select,", path}, options).started;
    } catch (...) {
        log_exception(LogLevel::warning, "processes", "opening the folder");
        return false;
    }
}

std::unique_ptr<ProcessSource> make_process_source(std::shared_ptr<ProcessRunner> runner) {
    // The Windows folder comes from the elevation host, so taskkill and explorer are started from
    // full paths.
    return std::make_unique<WindowsProcessSource>(std::move(runner), "tasklist", WindowsProcessSource::default_table(),
                                                  make_elevation_host().system_root);
}

}  // namespace tovrin::platform
