// Kernel facts for the system information record, from kernel32.
#include <windows.h>

#include <cwchar>

#include "platform/platform.h"
#include "platform/windows/system_info_win.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// The size GlobalMemoryStatusEx expects in dwLength.
static_assert(sizeof(MEMORYSTATUSEX) == 64);

// Answers the SystemFacts queries with direct kernel32 calls and keeps no state between calls.
class WinSystemFacts final : public SystemFacts {
public:
    std::optional<std::string> environment_variable(const std::string& name) const override {
        const std::wstring wide_name = to_wide(name);
        std::wstring buffer(256, L'\0');
        for (;;) {
            // The last error is cleared first so that a zero length can be told apart: not-found
            // means there is no variable, and anything else is taken as a variable set to an empty
            // value.
            SetLastError(ERROR_SUCCESS);
            const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()));
            if (length == 0) {
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
                return std::string();
            }
            // A return below the buffer size is the count of characters written. Otherwise it is
            // the size needed with the NUL, and the loop retries at that size: a 300-character
            // value first returns 301, then 300.
            if (length < buffer.size()) {
                buffer.resize(length);
                return to_utf8(buffer);
            }
            buffer.resize(length);  // the size needed, its NUL included
        }
    }

    std::optional<MemoryStatus> memory_status() const override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        // dwLength has to be set before the call, or the call fails.
        if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
        return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
    }

    std::optional<unsigned> logical_processor_count() const override {
        // Counts every processor group; GetSystemInfo alone stops at the caller's group (64).
        DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        // If the count across all groups is zero, the single-group figure is used instead; when
        // both are zero, no count is returned.
        if (count == 0) {
            SYSTEM_INFO info{};
            GetSystemInfo(&info);
            count = info.dwNumberOfProcessors;
        }
        if (count == 0) return std::nullopt;
        return static_cast<unsigned>(count);
    }

    // Returns the drive-letter bitmask as GetLogicalDrives gives it, with bit 0 for A:.
    std::uint32_t logical_drives() const override { return GetLogicalDrives(); }

    // root names a volume root, and the raw DRIVE_* code is passed through without change.
    unsigned drive_type(const std::string& root) const override { return GetDriveTypeW(to_wide(root).c_str()); }

    std::optional<DiskSpace> disk_free_space(const std::string& root) const override {
        ULARGE_INTEGER available{}, total{}, total_free{};
        if (!GetDiskFreeSpaceExW(to_wide(root).c_str(), &available, &total, &total_free)) return std::nullopt;
        // total_free is all free space on the volume; available, the caller's share under quotas,
        // is read but not returned.
        return DiskSpace{total.QuadPart, total_free.QuadPart};
    }

    std::optional<std::string> volume_label(const std::string& root) const override {
        wchar_t label[260] = {};
        if (!GetVolumeInformationW(to_wide(root).c_str(), label, 260, nullptr, nullptr, nullptr, nullptr, 0)) {
            return std::nullopt;
        }
        // Forces a terminator at the end of the array before wcslen, so an unterminated label
        // cannot run past it.
        label[259] = L'\0';
        return to_utf8(std::wstring_view(label, std::wcslen(label)));
    }
};

}  // namespace

std::unique_ptr<SystemFacts> make_win_system_facts() { return std::make_unique<WinSystemFacts>(); }

std::unique_ptr<SystemInfoSource> make_system_info_source() {
    // Pairs a new registry implementation with a new kernel-facts implementation inside the
    // registry-based source.
    return std::make_unique<RegistrySystemInfoSource>(make_win_registry(), make_win_system_facts());
}

}  // namespace tovrin::platform
