#pragma once
// Where config.json lives: beside the executable for a portable copy, in the user's
// configuration folder for an installed one.
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/settings/config.h"
#include "core/settings/resources.h"

namespace tovrin {

enum class SettingsSystem { posix, windows };

// The value of an environment variable as a path; empty when it is not set.
using EnvPathLookup = std::function<std::filesystem::path(std::string_view name)>;
using FileExists = std::function<bool(const std::filesystem::path&)>;

// The per-user settings folder: $XDG_CONFIG_HOME/tovrin (an absolute value only), else
// ~/.config/tovrin on POSIX systems; %APPDATA%\Tovrin on Windows. Empty when none can be told.
std::filesystem::path user_settings_dir(SettingsSystem system, const EnvPathLookup& env);

// Portable (saves beside the executable) when its folder is writable and the copy is not an
// installed one (dirs.installed: a packaged copy is never written into, not even by root).
// Otherwise saves go to the user's folder, and a config.json beside the executable, else the
// one among the shipped files, is what is read until the first save. With no user folder to
// go to, the portable paths stay, and a save then reports why it failed.
ConfigPaths settings_paths(const AppDirs& dirs, bool executable_dir_writable, SettingsSystem system,
                           const FileExists& file_exists, const EnvPathLookup& env);

}  // namespace tovrin
