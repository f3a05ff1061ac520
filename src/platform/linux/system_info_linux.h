#pragma once
// The system information record on Linux, read from /proc, /sys, /etc and the mount table
// under a root folder, so tests can point it at a fixture tree.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/sysinfo/system_info.h"

namespace tovrin::platform {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
// The name of the account the process runs as; none when the system cannot tell.
using AccountLookup = std::function<std::optional<std::string>()>;

// The process environment.
std::optional<std::string> process_environment(const std::string& name);

// The user database's name for the process's real user id.
std::optional<std::string> process_account();

// A file system's counts as statvfs gives them.
struct VolumeBlocks {
    std::uint64_t blocks = 0;     // f_blocks
    std::uint64_t free = 0;       // f_bfree, including the blocks kept for root
    std::uint64_t available = 0;  // f_bavail, what an ordinary user may still take
    std::uint64_t fragment_size = 0;
};

// Size, free and used bytes as df shows them: free is what is available, used is what is
// taken, so the reserved blocks count as neither.
DiskInfo disk_space_of(const VolumeBlocks& volume);

class LinuxSystemInfoSource final : public SystemInfoSource {
public:
    explicit LinuxSystemInfoSource(std::filesystem::path root = "/", EnvironmentLookup env = process_environment,
                                   AccountLookup account = process_account);
    SystemInfo fetch_system_info_fast() const override;

private:
    std::filesystem::path root_;
    EnvironmentLookup env_;
    AccountLookup account_;
};

}  // namespace tovrin::platform
