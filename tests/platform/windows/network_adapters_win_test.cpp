// The Internet switch's adapters on Windows: the read through a stand-in powershell.exe in the
// working folder (started by full path) printing canned lines, the changes through a stand-in under a Windows folder
// of the test's own, which records the script it was handed.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/monitoring/internet_control.h"
#include "platform/platform.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class FakeAdapters : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::copy_file(test::test_program_dir() / L"tovrin_fake_tool.exe", dir_.path() / L"powershell.exe");
        const fs::path elevated = windows_ / L"System32" / L"WindowsPowerShell" / L"v1.0";
        fs::create_directories(elevated);
        fs::copy_file(test::test_program_dir() / L"tovrin_fake_powershell.exe", elevated / L"powershell.exe");
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_LOG", log_.c_str());
        fs::current_path(dir_.path());
    }
    void TearDown() override {
        fs::current_path(previous_);
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_LOG", nullptr);
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_REFUSE", nullptr);
    }
    // Writes a file the fake tool answers from, such as powershell.out.out for its output or
    // powershell.out.code for its exit code.
    void answer(const std::string& file, const std::string& text) {
        std::ofstream(dir_.path() / file, std::ios::binary) << text;
    }
    PowerShellAdapterPort port() {
        return PowerShellAdapterPort(runner_, ElevationHost{[] { return false; }, test::utf8_path(windows_), dir_.path(), {}});
    }
    // Parses the log one line at a time with nlohmann's non-throwing parse, skipping any line that
    // isn't valid JSON.
    std::vector<nlohmann::json> logged() {
        std::vector<nlohmann::json> out;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) out.push_back(j);
        return out;
    }

    testing::TempDir dir_{L"réseau O'Neil"};
    fs::path windows_ = dir_.path() / L"Windows";
    fs::path log_ = dir_.path() / L"log.jsonl";
    fs::path previous_;
    std::shared_ptr<ProcessRunner> runner_{std::make_shared<test::FakeProgramsRunner>(dir_.path(), Names{"powershell"})};
};

// One name per output line, trimmed of surrounding spaces, blank lines dropped; once the exit code
// file says 1 the same port returns no names.
TEST_F(FakeAdapters, ReadGivesOneNameALineAndNothingOnFailure) {
    answer("powershell.out.out", "Ethernet 2\r\n  Wi-Fi d'\xC3\xA9t\xC3\xA9 \r\n\r\n");
    const auto adapters = platform::make_network_adapter_port(runner_);
    EXPECT_EQ(adapters->active_adapters(), (Names{"Ethernet 2", "Wi-Fi d'été"}));
    answer("powershell.out.code", "1");
    EXPECT_EQ(adapters->active_adapters(), Names{});
}

// Both names hold text PowerShell would treat specially. Cut and restore succeed and their logged
// scripts equal adapter_disable_script and adapter_enable_script of the names; a refused consent
// makes cut return false and logs a refusal as the third line.
TEST_F(FakeAdapters, ChangesReachTheElevatedPowerShellIntact) {
    const Names names = {"Wi-Fi d'été", "LAN $env:USERNAME `n"};
    auto adapters = port();
    EXPECT_TRUE(adapters.cut(names));
    EXPECT_TRUE(adapters.restore(names));
    SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_REFUSE", L"1");
    EXPECT_FALSE(adapters.cut(names));
    const auto lines = logged();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["ran"], std::vector<std::string>{adapter_disable_script(names)});
    EXPECT_EQ(lines[1]["ran"], std::vector<std::string>{adapter_enable_script(names)});
    EXPECT_EQ(lines[2]["consent"], "refused");
}

}  // namespace
}  // namespace tovrin
