#pragma once
// Shared by the Windows backend tests: where the test programs lie, scratch folders, text.
#include <windows.h>

#include <filesystem>
#include <string>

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

// A fresh folder whose name holds blanks and non-ASCII, removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::wstring& name) {
        path_ = std::filesystem::temp_directory_path() /
                (L"tovrin test " + std::to_wstring(GetCurrentProcessId()) + L" " + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        // A program just started from here may still hold its file for a moment.
        for (int attempt = 0; attempt < 30; ++attempt) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
            if (!error) return;
            Sleep(100);
        }
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tovrin::test
