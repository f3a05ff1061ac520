#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/settings/settings_location.h"
#include "platform/platform.h"

namespace tovrin::platform {

bool folder_is_writable(const std::filesystem::path& folder) {
    // A read-only mount answers EROFS here too; root passes on a folder without write bits,
    // as it can indeed write there.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

ConfigPaths settings_paths(const AppDirs& dirs) {
    return tovrin::settings_paths(
        dirs, folder_is_writable(dirs.base_dir), SettingsSystem::posix,
        [](const std::filesystem::path& p) {
            std::error_code ec;
            return std::filesystem::is_regular_file(p, ec);
        },
        [](std::string_view name) {
            const char* value = std::getenv(std::string(name).c_str());
            return value ? std::filesystem::path(value) : std::filesystem::path();
        });
}

void attach_parent_console() {
    // Standard output is the terminal's or the pipe's already.
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

}  // namespace tovrin::platform
