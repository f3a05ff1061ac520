#pragma once
// Shared by the Windows backend tests: where the test programs lie, text.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/strings.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"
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

// The fake powershell.exe copied to program: it prints what answer() gave and logs each call
// in work; the environment it reads is cleared afterwards.
class FakePowerShellProgram {
public:
    FakePowerShellProgram(std::filesystem::path program, const std::filesystem::path& work)
        : canned_(work / L"canned.json"), log_(work / L"log.jsonl") {
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(test_program_dir() / L"tovrin_fake_powershell.exe", program);
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_LOG", log_.c_str());
    }
    ~FakePowerShellProgram() {
        for (const wchar_t* name : {L"TOVRIN_FAKE_PS_LOG", L"TOVRIN_FAKE_PS_OUTPUT", L"TOVRIN_FAKE_PS_EXIT"})
            SetEnvironmentVariableW(name, nullptr);
    }
    FakePowerShellProgram(const FakePowerShellProgram&) = delete;
    FakePowerShellProgram& operator=(const FakePowerShellProgram&) = delete;

    void answer(const std::string& output, int exit_code = 0) {
        std::ofstream(canned_, std::ios::binary | std::ios::trunc) << output;
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_OUTPUT", canned_.c_str());
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_EXIT", std::to_wstring(exit_code).c_str());
    }
    std::vector<nlohmann::json> lines(std::size_t count) const { return logged_lines(log_, count); }

private:
    std::filesystem::path canned_, log_;
};

// The real runner, except that the system programs a test stands fakes in for start from the
// fake's full path in folder: the runner itself finds a bare name only among the system's.
// A name matches with or without ".exe", in any case; with by_file_name, a program named by
// its full path under the system's folders matches by its file name too.
class FakeProgramsRunner final : public ProcessRunner {
public:
    FakeProgramsRunner(std::filesystem::path folder, std::vector<std::string> names, bool by_file_name = false)
        : folder_(std::move(folder)), names_(std::move(names)), by_file_name_(by_file_name) {}

    RunResult run(const std::vector<std::string>& argv, const RunOptions& options) override {
        return runner_->run(redirected(argv), options);
    }
    StartResult start(const std::vector<std::string>& argv, const RunOptions& options) override {
        return runner_->start(redirected(argv), options);
    }

private:
    std::vector<std::string> redirected(std::vector<std::string> argv) const {
        if (argv.empty()) return argv;
        std::string name = to_lower_ascii(argv[0]);
        if (const auto slash = name.find_last_of("\\/"); by_file_name_ && slash != std::string::npos)
            name.erase(0, slash + 1);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
        if (std::find(names_.begin(), names_.end(), name) != names_.end())
            argv[0] = utf8_path(folder_ / platform::to_wide(name + ".exe"));
        return argv;
    }

    std::filesystem::path folder_;
    std::vector<std::string> names_;
    bool by_file_name_ = false;
    std::unique_ptr<ProcessRunner> runner_ = platform::make_process_runner();
};

}  // namespace tovrin::test
