#pragma once
// Shared by the Windows backend tests: where the test programs lie, text.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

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

// The JSON lines a fake program logged so far, waiting up to 30 s for count of them (Wine
// starts slowly).
inline std::vector<nlohmann::json> logged_lines(const std::filesystem::path& log, std::size_t count) {
    std::vector<nlohmann::json> out;
    for (int i = 0; i < 600; ++i) {
        out.clear();
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) out.push_back(j);
        if (out.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
}

}  // namespace tovrin::test
