// Start-up and shell services of the Windows backend.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/platform.h"
#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

void make_process_dpi_aware() {
    // Looked up at run time: shcore.dll is missing before Windows 8.1.
    using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
    if (auto set_awareness = find_function<SetProcessDpiAwarenessFn>(LoadLibraryW(L"shcore.dll"),
                                                                     "SetProcessDpiAwareness")) {
        constexpr int PER_MONITOR_DPI_AWARE = 2;
        set_awareness(PER_MONITOR_DPI_AWARE);  // refused when already set: nothing to do then
        return;
    }
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    if (auto set_aware = find_function<SetProcessDPIAwareFn>(LoadLibraryW(L"user32.dll"), "SetProcessDPIAware")) {
        set_aware();
    }
}

std::filesystem::path executable_dir() {
    // Grows the buffer until the name fits, so a path beyond MAX_PATH is not cut.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 64 * 1024) return {};
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer).parent_path();
}

bool open_url(const std::string& url) {
    // Shell handlers may be COM objects; a thread that already has COM keeps its own mode.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    return code > 32;
}

}  // namespace tovrin::platform
