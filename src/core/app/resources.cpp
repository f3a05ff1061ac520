/*
 * Maps an executable's folder to the application folders, and finds a resource file by looking in
 * each of those folders in turn.
 */
#include "core/app/resources.h"

#include <system_error>

namespace tovrin {

AppDirs app_dirs_for_executable(const std::filesystem::path& executable_dir) {
    const auto resources = executable_dir / "resources";
    return {executable_dir, resources, resources};
}

std::filesystem::path resource_path(const AppDirs& dirs, std::string_view filename) {
    const std::filesystem::path name{std::string(filename)};
    // Looks in the data, then base, then source folder; an error while checking a folder counts as
    // the file being absent.
    for (const auto* dir : {&dirs.data_dir, &dirs.base_dir, &dirs.source_dir}) {
        std::error_code ec;
        auto candidate = *dir / name;
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    return dirs.source_dir / name;
}

}  // namespace tovrin
