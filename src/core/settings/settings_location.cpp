/*
 * Decides where config.json is read and saved. user_settings_dir turns environment variables into
 * the per-user folder, and settings_paths weighs that folder against the portable paths from
 * config_paths.
 */
#include "core/settings/settings_location.h"

namespace tovrin {

std::filesystem::path user_settings_dir(SettingsSystem system, const EnvPathLookup& env) {
    if (system == SettingsSystem::windows) {
        const auto appdata = env("APPDATA");
        // An unset APPDATA gives an empty path, which settings_paths reads as no user folder.
        return appdata.empty() ? std::filesystem::path() : appdata / "Tovrin";
    }
    // The XDG rule: a relative folder in the variable is ignored.
    if (const auto xdg = env("XDG_CONFIG_HOME"); xdg.has_root_directory()) return xdg / "tovrin";
    if (const auto home = env("HOME"); !home.empty()) return home / ".config" / "tovrin";
    return {};
}

ConfigPaths settings_paths(const AppDirs& dirs, bool executable_dir_writable, SettingsSystem system,
                           const FileExists& file_exists, const EnvPathLookup& env) {
    const ConfigPaths portable = config_paths(dirs.base_dir, dirs.source_dir);
    if (executable_dir_writable && !dirs.installed) return portable;
    const auto user_dir = user_settings_dir(system, env);
    if (user_dir.empty()) return portable;
    const auto beside = dirs.base_dir / "config.json";
    return {user_dir / "config.json", file_exists(beside) ? beside : portable.earlier_path};
}

}  // namespace tovrin
