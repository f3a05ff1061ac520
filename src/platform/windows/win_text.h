#pragma once
// Text at the Win32 boundary: the API speaks UTF-16, the rest of the program UTF-8.
#include <windows.h>

#include <string>
#include <string_view>

namespace tovrin::platform {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// The system's message for a Win32 error code, as UTF-8 without the trailing line break.
std::string system_error_text(DWORD code);

}  // namespace tovrin::platform
