#pragma once
// Port: the few kernel facts the system information record needs, as Windows reports them.
// Drive roots are written "C:\".
// Threads: the system information worker.
#include <cstdint>
#include <optional>
#include <string>

namespace tovrin {

// Values of GetDriveTypeW.
inline constexpr unsigned DRIVE_TYPE_UNKNOWN = 0;
inline constexpr unsigned DRIVE_TYPE_NO_ROOT_DIR = 1;
inline constexpr unsigned DRIVE_TYPE_REMOVABLE = 2;
inline constexpr unsigned DRIVE_TYPE_FIXED = 3;
inline constexpr unsigned DRIVE_TYPE_REMOTE = 4;
inline constexpr unsigned DRIVE_TYPE_CDROM = 5;
inline constexpr unsigned DRIVE_TYPE_RAMDISK = 6;

struct MemoryStatus {
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

struct DiskSpace {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;  // of the whole volume, not limited to the caller's quota
};

class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    // None when the variable is not set.
    virtual std::optional<std::string> environment_variable(const std::string& name) const = 0;
    // None when the system refuses the query.
    virtual std::optional<MemoryStatus> memory_status() const = 0;
    // Logical processors of the whole machine (every processor group); none when unknown.
    virtual std::optional<unsigned> logical_processor_count() const = 0;
    // Bit i set: the drive letter A + i exists.
    virtual std::uint32_t logical_drives() const = 0;
    virtual unsigned drive_type(const std::string& root) const = 0;
    virtual std::optional<DiskSpace> disk_free_space(const std::string& root) const = 0;
    virtual std::optional<std::string> volume_label(const std::string& root) const = 0;
};

}  // namespace tovrin
