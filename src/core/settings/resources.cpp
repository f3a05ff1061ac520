/*
 * Works out the program's folders from the executable's folder and looks shipped files up in them;
 * resource_path searches the AppDirs that app_dirs_for_executable builds.
 */
#include "core/settings/resources.h"

#include <system_error>

namespace tovrin {

AppDirs app_dirs_for_executable(const std::filesystem::path& executable_dir) {
    const auto resources = executable_dir / "resources";
    std::error_code ec;
    // The installed layout is tried only when no "resources" folder sits beside the executable; a
    // failed check sets ec and counts as no folder.
    if (!std::filesystem::is_directory(resources, ec)) {
        const auto shared = executable_dir.parent_path() / "share" / "tovrin" / "resources";
        if (executable_dir.filename() == "bin" && std::filesystem::is_directory(shared, ec))
            return {executable_dir, shared, shared, true};
    }
    return {executable_dir, resources, resources, false};
}

std::filesystem::path resource_path(const AppDirs& dirs, std::string_view filename) {
    const std::filesystem::path name{std::string(filename)};
    // data_dir comes first, so a packaged build's unpacked copy wins over the other two folders.
    for (const auto* dir : {&dirs.data_dir, &dirs.base_dir, &dirs.source_dir}) {
        std::error_code ec;
        auto candidate = *dir / name;
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    return dirs.source_dir / name;
}

}  // namespace tovrin
