// Start-up and shell services of the Windows backend.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// Whether the process already has a DPI awareness (Qt's windows platform sets one while the
// application object is made); asking the system a second time would only be refused.
bool process_is_dpi_aware() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using GetContextFn = HANDLE(WINAPI*)();
    using AwarenessFn = int(WINAPI*)(HANDLE);
    auto get_context = find_function<GetContextFn>(user32, "GetThreadDpiAwarenessContext");
    auto awareness_of = find_function<AwarenessFn>(user32, "GetAwarenessFromDpiAwarenessContext");
    if (get_context && awareness_of) {
        constexpr int DPI_UNAWARE = 0;
        return awareness_of(get_context()) > DPI_UNAWARE;
    }
    using IsAwareFn = BOOL(WINAPI*)();
    auto is_aware = find_function<IsAwareFn>(user32, "IsProcessDPIAware");
    return is_aware && is_aware();
}

}  // namespace

Host host() { return Host::windows; }

void make_process_dpi_aware() {
    if (process_is_dpi_aware()) return;
    // Looked up at run time: shcore.dll is missing before Windows 8.1.
    using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
    if (auto set_awareness = find_function<SetProcessDpiAwarenessFn>(LoadLibraryW(L"shcore.dll"),
                                                                     "SetProcessDpiAwareness")) {
        constexpr int PER_MONITOR_DPI_AWARE = 2;
        set_awareness(PER_MONITOR_DPI_AWARE);
        return;
    }
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    if (auto set_aware = find_function<SetProcessDPIAwareFn>(LoadLibraryW(L"user32.dll"), "SetProcessDPIAware")) {
        set_aware();
    }
}

namespace {

std::filesystem::path first_variable(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
        if (size == 0) continue;
        std::wstring value(size, L'\0');
        const DWORD got = GetEnvironmentVariableW(name, value.data(), size);
        if (got == 0 || got >= size) continue;
        value.resize(got);
        return std::filesystem::path(value);
    }
    return {};
}

}  // namespace

std::filesystem::path user_cache_dir() { return first_variable({L"LOCALAPPDATA", L"USERPROFILE"}); }

std::filesystem::path user_home_dir() { return first_variable({L"USERPROFILE"}); }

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
