// The settings location with Windows' own checks.
#include "core/settings/settings_location.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "core/text/utf8.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

std::filesystem::path environment_path(std::string_view name) {
    const std::wstring wide(name.begin(), name.end());  // variable names are ASCII
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    if (got == 0 || got >= size) return {};
    value.resize(got);
    return std::filesystem::path(value);
}

}  // namespace

bool folder_is_writable(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    // Access lists, the read-only attribute (which Windows ignores on folders) and
    // virtualised Program Files all disagree with what a plain check says: try it.
    const auto probe = folder / (L".tovrin-write-test-" + std::to_wstring(GetCurrentProcessId()));
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

ConfigPaths settings_paths(const AppDirs& dirs) {
    return tovrin::settings_paths(
        dirs, folder_is_writable(dirs.base_dir), SettingsSystem::windows,
        [](const std::filesystem::path& p) {
            std::error_code ec;
            return std::filesystem::is_regular_file(p, ec);
        },
        environment_path);
}

void attach_parent_console() {
    // Redirected to a file or a pipe: that handle is already standard output.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool err_redirected = err != nullptr && err != INVALID_HANDLE_VALUE;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The texts are UTF-8; the console's own code page comes back when the program ends.
    static const UINT console_code_page = GetConsoleOutputCP();
    if (console_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(console_code_page); });
    // Usage errors go to the console too, unless standard error was redirected.
    if (!err_redirected) (void)std::freopen("CONOUT$", "w", stderr);
    // Failing leaves stdout without a target: the text is then lost, as before.
    if (!std::freopen("CONOUT$", "w", stdout)) return;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv + (argc > 0 ? 1 : 0), argv + argc};
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf16_to_utf8(reinterpret_cast<const char16_t*>(wide[i])));
    LocalFree(wide);
    return args;
}

}  // namespace tovrin::platform
