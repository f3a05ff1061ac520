// No registry and no PowerShell here; root is the administrator.
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"

namespace tovrin::platform {

std::unique_ptr<Registry> make_registry() { return nullptr; }

std::unique_ptr<FirewallPort> make_firewall(std::shared_ptr<ProcessRunner> /*runner*/) { return nullptr; }

bool is_running_as_admin() { return ::geteuid() == 0; }

ElevationHost make_elevation_host() {
    ElevationHost host;
    host.is_running_as_admin = [] { return is_running_as_admin(); };
    std::error_code ec;
    host.temp_dir = std::filesystem::temp_directory_path(ec);
    return host;
}

}  // namespace tovrin::platform
