// Where the tool windows act on this system: the XDG folders and the temporary folder.
#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace tovrin::platform {

namespace fs = std::filesystem;

namespace {

// An unset variable gives none, while a set but empty one comes back as an empty string, unlike
// env_path.
std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

fs::path env_path(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    const fs::path path(value);
    // A relative value counts as unset. For example, TMPDIR=tmp gives the /tmp default, and
    // XDG_DATA_HOME=share falls back to HOME/.local/share.
    return path.is_absolute() ? path : fs::path();
}

}  // namespace

extra_tools::CleanupPlaces cleanup_places() {
    extra_tools::CleanupPlaces places;
    const fs::path tmp = env_path("TMPDIR");
    places.temp_dir = extra_tools::resolved_folder(tmp.empty() ? fs::path("/tmp") : tmp);
    places.temp_own_entries_only = true;
    const fs::path home = env_path("HOME");
    fs::path data_home = env_path("XDG_DATA_HOME");
    // With neither an absolute XDG_DATA_HOME nor an absolute HOME, data_home stays empty and is
    // passed on as it is.
    if (data_home.empty() && !home.empty()) data_home = home / ".local" / "share";
    places.trash_dirs = extra_tools::freedesktop_trash_dirs(data_home);
    fs::path config_home = env_path("XDG_CONFIG_HOME");
    if (config_home.empty() && !home.empty()) config_home = home / ".config";
    places.browser_candidates = extra_tools::linux_browser_roots(config_home, home);
    return places;
}

extra_tools::StartupPlaces startup_places() {
    extra_tools::StartupPlaces places;
    places.autostart =
        extra_tools::autostart_places(env_text("XDG_CONFIG_HOME"), env_text("HOME"), env_text("XDG_CONFIG_DIRS"));
    return places;
}

ProgramLookup installed_programs() {
    const char* path = std::getenv("PATH");
    // An unset PATH is passed on as an empty string.
    return path_lookup(path ? path : "");
}

std::string processor_architecture() {
    utsname names{};
    // machine holds the kernel's machine name, such as x86_64; a failed uname gives an empty
    // string.
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

}  // namespace tovrin::platform
