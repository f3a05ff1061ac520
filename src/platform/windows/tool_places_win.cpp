// Where the tool windows act on this system: the profile folders and the temporary folder.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace tovrin::platform {

namespace fs = std::filesystem;

namespace {

// Read wide, so any user name survives.
fs::path env_path(const wchar_t* name, bool absolute_only = true) {
    // Asked with no buffer, the call returns the size needed counting the terminating null; 0
    // gives an empty path.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), size);
    // The second call returns the length without the null; a result at or past size means the
    // value did not fit, and it is dropped rather than cut.
    if (got == 0 || got >= size) return {};
    value.resize(got);
    const fs::path path(value);
    // With absolute_only, a relative value gives an empty path instead.
    return !absolute_only || path.is_absolute() ? path : fs::path();
}

fs::path temp_path() {
    // GetTempPathW returns at most MAX_PATH + 1 characters, so this buffer holds that plus the
    // null.
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD got = GetTempPathW(MAX_PATH + 2, buffer);
    // A result past the buffer is the size it would need, with nothing written; that and 0 both
    // give an empty path.
    if (got == 0 || got > MAX_PATH + 1) return {};
    // Trailing separators are trimmed but never below three characters, so "C:\" keeps its
    // backslash.
    std::wstring value(buffer, got);
    while (value.size() > 3 && (value.back() == L'\\' || value.back() == L'/')) value.pop_back();
    return fs::path(value);
}

}  // namespace

extra_tools::CleanupPlaces cleanup_places() {
    extra_tools::CleanupPlaces places;
    places.temp_dir = extra_tools::resolved_folder(temp_path());
    places.recycle_command = extra_tools::recycle_bin_command(make_elevation_host().system_root);
    // Both variables must hold absolute paths; unset or relative ones arrive as empty paths.
    places.browser_candidates = extra_tools::windows_browser_roots(env_path(L"LOCALAPPDATA"), env_path(L"APPDATA"));
    return places;
}

extra_tools::StartupPlaces startup_places() {
    extra_tools::StartupPlaces places;
    // Here absolute_only is false, so a relative value is passed on unchanged.
    places.windows.user_folder = extra_tools::startup_folder_under(env_path(L"APPDATA", false));
    places.windows.all_users_folder = extra_tools::startup_folder_under(env_path(L"PROGRAMDATA", false));
    return places;
}

ProgramLookup installed_programs() {
    // An unset PATH is looked up as an empty string.
    const char* path = std::getenv("PATH");
    return path_lookup(path ? path : "");
}

std::string processor_architecture() {
    const char* value = std::getenv("PROCESSOR_ARCHITECTURE");
    // An unset variable gives an empty string.
    return value ? std::string(value) : std::string();
}

}  // namespace tovrin::platform
