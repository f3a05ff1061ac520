// Administrator test and the folders the elevated runner uses.
#include <windows.h>

#include <filesystem>
#include <string>

#include "core/firewall/powershell_firewall.h"
#include "platform/platform.h"
#include "platform/windows/system_info_win.h"
#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

std::unique_ptr<Registry> make_registry() { return make_win_registry(); }

std::unique_ptr<FirewallPort> make_firewall(std::shared_ptr<ProcessRunner> runner) {
    // Without a runner no firewall is made; the same runner serves both the PowerShell firewall
    // and the elevated runner built over it.
    if (!runner) return nullptr;
    auto elevated = std::make_shared<ElevatedRunner>(*runner, make_elevation_host());
    return std::make_unique<PowerShellFirewall>(std::move(runner), std::move(elevated));
}

bool is_running_as_admin() {
    // Looked up at run time: shell32 may lack it, which counts as not elevated.
    using IsUserAnAdminFn = BOOL(WINAPI*)();
    // When the function cannot be found, is_admin is empty and the test answers false without
    // calling anything.
    auto is_admin = find_function<IsUserAnAdminFn>(LoadLibraryW(L"shell32.dll"), "IsUserAnAdmin");
    return is_admin && is_admin() != 0;
}

namespace {

std::string windows_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
    // A length of zero means failure, and one over MAX_PATH means the buffer was too small; either
    // way the usual folder is assumed.
    if (length == 0 || length > MAX_PATH) return "C:\\Windows";
    return to_utf8(std::wstring_view(buffer, length));
}

std::filesystem::path temp_folder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    // When the buffer is too short, GetTempPathW returns the size it needs, so anything beyond
    // MAX_PATH + 1 falls back to the standard library's temporary folder, which is empty on error.
    if (length == 0 || length > MAX_PATH + 1) {
        std::error_code ec;
        return std::filesystem::temp_directory_path(ec);
    }
    return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace

ElevationHost make_elevation_host() {
    ElevationHost host;
    // The lambda calls the test each time it runs, so the answer is not fixed when the host is
    // built.
    host.is_running_as_admin = [] { return is_running_as_admin(); };
    host.system_root = windows_folder();
    host.temp_dir = temp_folder();
    return host;
}

}  // namespace tovrin::platform
