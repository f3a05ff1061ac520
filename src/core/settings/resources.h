#pragma once
// Where the program's own files are looked up.
#include <filesystem>
#include <string_view>

namespace tovrin {

struct AppDirs {
    std::filesystem::path base_dir;    // holds the executable (and a portable config.json)
    std::filesystem::path source_dir;  // holds the shipped data files
    std::filesystem::path data_dir;    // where a packaged build unpacks them; else source_dir
    bool installed = false;            // the system's layout: files under ../share/tovrin
};

// Portable layout: shipped files in "resources" next to the executable. An installed copy
// (bin/tovrin with no "resources" beside it) finds them in ../share/tovrin/resources.
AppDirs app_dirs_for_executable(const std::filesystem::path& executable_dir);

// First of data_dir, base_dir, source_dir holding filename; else the path under source_dir.
std::filesystem::path resource_path(const AppDirs& dirs, std::string_view filename);

}  // namespace tovrin
