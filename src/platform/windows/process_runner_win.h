#pragma once
// Which file the Windows runner starts for a program name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin::platform {

// CreateProcessW would look for a bare name beside tovrin.exe and in the working folder before
// System32, so anything downloaded next to a portable copy could stand in for a system tool.
// A bare name (no separator, no drive) is therefore looked for only in the system folder, the
// Windows folder and Windows PowerShell's folder, ".exe" added when it has no extension; an
// absolute path (drive letter or UNC) is taken as given; a relative path is refused. None
// when refused or not found, with error_text saying why.
std::optional<std::wstring> resolve_system_program(std::string_view program, std::string& error_text);

// The CreateProcessW flags for RunOptions::hidden_window: CREATE_NO_WINDOW, or none.
std::uint32_t window_creation_flags(bool hidden_window);

}  // namespace tovrin::platform
