/*
 * Builds the process list from a Toolhelp snapshot. read_process_table walks the snapshot rows and
 * names each one with table_name. For every nonzero PID it opens a handle with open_for_table and
 * fills memory, processor times and path through read_opened. One wide buffer is reused across all
 * rows, so the path query does not allocate for each process. process_image_path is a separate
 * lookup for a single PID that uses only the limited-query right.
 */
#include "platform/windows/process_table_win.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <string>

#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

constexpr DWORD TABLE_LIMITED_QUERY = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
constexpr DWORD TABLE_VM_READ = 0x0010;        // PROCESS_VM_READ
// Far beyond any real machine; a table this long is not believed further.
constexpr std::size_t TABLE_MAX_PROCESSES = 1 << 16;
// The longest path the wide calls accept.
constexpr DWORD TABLE_MAX_PATH = 32768;

// Older systems want VM_READ beside the query right for the memory counters; protected
// processes refuse it, and still give their times with the query right alone.
OwnedHandle open_for_table(DWORD pid) {
    if (HANDLE h = OpenProcess(TABLE_LIMITED_QUERY | TABLE_VM_READ, FALSE, pid)) return OwnedHandle(h);
    return OwnedHandle(OpenProcess(TABLE_LIMITED_QUERY, FALSE, pid));
}

// The three reads are independent: when one call fails, that field of entry keeps its default, so
// a process that gives its times but not its memory still gets its times.
void read_opened(HANDLE process, ProcessEntry& entry, std::wstring& buffer) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // The working set is cut to whole KiB and then scaled back to bytes: 5000 bytes gives
    // 5000/1024 = 4 KiB, stored as 4096.0, which matches tasklist's KiB figure.
    if (K32GetProcessMemoryInfo(process, &counters, sizeof counters))
        entry.ram_bytes = static_cast<double>(counters.WorkingSetSize / 1024) * 1024.0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // FILETIME counts 100-nanosecond units, so the kernel plus user sum divided by 1e7 is
        // seconds; for example, 25,000,000 units give 2.5 s.
        entry.cpu_seconds = static_cast<double>(filetime_to_int(kernel) + filetime_to_int(user)) / 1e7;
        entry.start_mark = filetime_to_int(created);
    }
    buffer.resize(TABLE_MAX_PATH);
    DWORD size = TABLE_MAX_PATH;
    // On success, size is the character count without the NUL; a count at or above the buffer
    // length is not trusted and leaves the path unset.
    if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size) && size < TABLE_MAX_PATH)
        entry.path = to_utf8(std::wstring_view(buffer.data(), size));
}

std::string table_name(const PROCESSENTRY32W& row) {
    // Toolhelp's name for PID 0; tasklist's is the one users know.
    if (row.th32ProcessID == 0) return "System Idle Process";
    // szExeFile is a fixed array that may lack a terminator, so the scan is bounded by its
    // capacity instead of relying on wcslen.
    const std::size_t capacity = sizeof row.szExeFile / sizeof row.szExeFile[0];
    std::size_t length = 0;
    while (length < capacity && row.szExeFile[length]) ++length;
    return to_utf8(std::wstring_view(row.szExeFile, length));
}

}  // namespace

std::optional<std::vector<ProcessEntry>> read_process_table() {
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return std::nullopt;
    PROCESSENTRY32W row{};
    row.dwSize = sizeof row;
    if (!Process32FirstW(snapshot.get(), &row)) return std::nullopt;
    std::vector<ProcessEntry> entries;
    std::wstring buffer;
    do {
        ProcessEntry entry;
        entry.name = table_name(row);
        entry.pid = row.th32ProcessID;
        // PID 0 is never opened; its entry carries only the name and PID.
        if (row.th32ProcessID != 0) {
            if (OwnedHandle process = open_for_table(row.th32ProcessID)) read_opened(process.get(), entry, buffer);
        }
        entries.push_back(std::move(entry));
        // dwSize is restored before each Process32NextW call, so the row is always passed with its
        // own size.
        row.dwSize = sizeof row;
    } while (entries.size() < TABLE_MAX_PROCESSES && Process32NextW(snapshot.get(), &row));
    if (entries.empty()) return std::nullopt;
    return entries;
}

std::optional<std::string> process_image_path(long long pid) {
    // PIDs are DWORDs; a value that is not positive or does not fit in 32 bits is refused before
    // the cast, so a negative pid cannot wrap to a large one.
    if (pid <= 0 || pid > 0xFFFFFFFFLL) return std::nullopt;
    OwnedHandle process(OpenProcess(TABLE_LIMITED_QUERY, FALSE, static_cast<DWORD>(pid)));
    if (!process) return std::nullopt;
    std::wstring buffer(TABLE_MAX_PATH, L'\0');
    DWORD size = TABLE_MAX_PATH;
    // An empty path counts as no answer here, whereas read_opened would store an empty string.
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size) || size >= TABLE_MAX_PATH || size == 0)
        return std::nullopt;
    return to_utf8(std::wstring_view(buffer.data(), size));
}

}  // namespace tovrin::platform
