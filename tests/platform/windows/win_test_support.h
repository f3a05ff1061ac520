#pragma once
// Shared by the Windows backend tests: where the test programs lie, text.
#include <windows.h>

#include <filesystem>
#include <string>

#include "helpers/temp_dir.h"
#include "platform/windows/win_text.h"

namespace tovrin::test {

// Found independently of the code under test.
inline std::filesystem::path test_program_dir() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

inline std::filesystem::path child_program() { return test_program_dir() / L"tovrin_test_child.exe"; }

inline std::string utf8_path(const std::filesystem::path& path) {
    return platform::to_utf8(path.wstring());
}

}  // namespace tovrin::test
