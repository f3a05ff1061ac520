#pragma once
// The system information record on Linux, read from /proc, /sys, /etc and the mount table
// under a root folder, so tests can point it at a fixture tree.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/sysinfo/system_info.h"

namespace tovrin::platform {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> process_environment(const std::string& name);

class LinuxSystemInfoSource final : public SystemInfoSource {
public:
    explicit LinuxSystemInfoSource(std::filesystem::path root = "/", EnvironmentLookup env = process_environment);
    SystemInfo fetch_system_info_fast() const override;

private:
    std::filesystem::path root_;
    EnvironmentLookup env_;
};

}  // namespace tovrin::platform
