// Programs planted under the names of the system tools the application starts, beside the
// test program (as a download beside a portable tovrin.exe) and in the working folder: none
// of them is ever the one that runs. Each plant is the fake tool, which leaves <name>.args in
// its working folder and prints a canned answer when it runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/process_runner_win.h"
#include "platform/windows/process_source_win.h"
#include "platform/windows/win_test_support.h"

namespace tovrin::platform {
namespace {

namespace fs = std::filesystem;
using test::utf8_path;

const char* const PLANTED[] = {"tasklist", "powershell", "arp", "taskkill", "cmd", "nvidia-smi", "explorer"};
constexpr const char* PLANTED_ANSWER = "\"planted.exe\",\"4242\",\"Console\",\"1\",\"1 K\"\r\n";

fs::path folder_from(UINT(WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = query(buffer, MAX_PATH);
    return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

class PlantedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {beside_, work_.path()}) {
            for (const char* name : PLANTED) {
                // Removed first: a build folder may still hold an older program of that name,
                // which MinGW's copy will not overwrite under Wine.
                std::error_code ignored;
                fs::remove(folder / to_wide(std::string(name) + ".exe"), ignored);
                fs::copy_file(fake_, folder / to_wide(std::string(name) + ".exe"));
                fs::remove(folder / to_wide(std::string(name) + ".args"), ignored);
            }
        }
        // The plants' canned answer: a listing row with a word no system tool prints.
        for (const char* name : PLANTED) std::ofstream(work_ / to_wide(std::string(name) + ".out.out"), std::ios::binary) << PLANTED_ANSWER;
        previous_ = fs::current_path();
        fs::current_path(work_.path());
        in_work_.cwd = utf8_path(work_.path());
        in_work_.timeout_seconds = 30;
        inherited_.timeout_seconds = 30;
    }
    void TearDown() override {
        if (!previous_.empty()) fs::current_path(previous_);
        for (const char* name : PLANTED) {
            std::error_code ignored;
            fs::remove(beside_ / to_wide(std::string(name) + ".exe"), ignored);
            fs::remove(beside_ / to_wide(std::string(name) + ".args"), ignored);
        }
    }
    // The marks the plants left, wherever they could have run.
    std::vector<std::string> marks() const {
        std::vector<std::string> found;
        for (const fs::path& folder : {beside_, work_.path()})
            for (const char* name : PLANTED)
                if (fs::exists(folder / to_wide(std::string(name) + ".args")))
                    found.push_back(utf8_path(folder / to_wide(std::string(name) + ".args")));
        return found;
    }

    const fs::path fake_ = test::test_program_dir() / L"tovrin_fake_tool.exe";
    const fs::path beside_ = test::test_program_dir();
    const tovrin::testing::TempDir work_{L"T\u00e9l\u00e9chargements"};
    fs::path previous_;
    RunOptions in_work_, inherited_;
    std::unique_ptr<ProcessRunner> runner_ = make_process_runner();
};

TEST_F(PlantedPrograms, ABareNameResolvesOnlyToTheSystemFolders) {
    const fs::path system = folder_from(GetSystemDirectoryW);
    const fs::path windows = folder_from(GetWindowsDirectoryW);
    const fs::path powershell = system / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
    // Wine also keeps an explorer.exe in System32, which is then found first.
    const std::vector<fs::path> explorer = {system / L"explorer.exe", windows / L"explorer.exe"};
    const struct {
        const char* name;
        std::vector<fs::path> expected;
    } found[] = {
        {"tasklist", {system / L"tasklist.exe"}},
        {"TaskList.EXE", {system / L"tasklist.exe"}},
        {"cmd", {system / L"cmd.exe"}},
        {"cmd.exe", {system / L"cmd.exe"}},
        {"arp", {system / L"arp.exe"}},
        {"taskkill", {system / L"taskkill.exe"}},
        {"explorer", explorer},
        {"explorer.exe", explorer},
        {"regedit.exe", {windows / L"regedit.exe"}},
        {"powershell", {powershell}},
        {"powershell.exe", {powershell}},
    };
    for (const auto& c : found) {
        std::string error;
        const auto program = resolve_system_program(c.name, error);
        ASSERT_TRUE(program) << c.name << ": " << error;
        EXPECT_TRUE(fs::path(*program).is_absolute()) << c.name;
        std::error_code ec;
        EXPECT_TRUE(std::any_of(c.expected.begin(), c.expected.end(),
                                [&](const fs::path& place) { return fs::equivalent(*program, place, ec); }))
            << c.name << " -> " << to_utf8(*program);
    }

    const struct {
        const char* name;
        const char* error;
    } refused[] = {
        {"nvidia-smi", "programme système introuvable : nvidia-smi"},
        {"", "aucun programme indiqué"},
        {".\\tasklist.exe", "chemin de programme relatif refusé : .\\tasklist.exe"},
        {"./tasklist", "chemin de programme relatif refusé : ./tasklist"},
        {"sub\\cmd.exe", "chemin de programme relatif refusé : sub\\cmd.exe"},
        {"..\\cmd.exe", "chemin de programme relatif refusé : ..\\cmd.exe"},
        {"\\cmd.exe", "chemin de programme relatif refusé : \\cmd.exe"},
        {"C:cmd.exe", "chemin de programme relatif refusé : C:cmd.exe"},
        {"..", "chemin de programme relatif refusé : .."},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_FALSE(resolve_system_program(c.name, error)) << c.name;
        EXPECT_EQ(error, c.error);
    }

    for (const char* absolute : {"C:\\nowhere\\tasklist.exe", "c:/nowhere/arp", "\\\\server\\share\\cmd.exe"}) {
        std::string error;
        EXPECT_EQ(resolve_system_program(absolute, error), to_wide(absolute));
    }
}

TEST_F(PlantedPrograms, BareNamesRunTheSystemsProgramOrNothing) {
    // A plant does leave its mark when it is the one started.
    const RunResult control = runner_->run({utf8_path(work_ / L"arp.exe"), "-a"}, in_work_);
    ASSERT_TRUE(control.started) << control.error_text;
    EXPECT_NE(control.out.find("planted"), std::string::npos) << control.out;
    ASSERT_EQ(marks(), std::vector<std::string>{utf8_path(work_ / L"arp.args")});
    fs::remove(work_ / L"arp.args");

    // Harmless arguments only: nothing here may stop a process or open a window.
    const std::vector<std::vector<std::string>> commands = {
        {"tasklist", "/fo", "csv", "/nh"}, {"tasklist.exe", "/?"},   {"taskkill", "/?"},
        {"arp", "-a"},                     {"cmd", "/c", "exit 0"},  {"cmd.exe", "/c", "exit 0"},
        {"powershell", "-NoProfile", "-Command", "exit 0"},         {"powershell.exe", "-NoProfile", "-Command", "exit 0"},
        {"nvidia-smi", "--help"},
    };
    for (const RunOptions* options : {&in_work_, &inherited_}) {
        for (const auto& command : commands) {
            const RunResult r = runner_->run(command, *options);
            EXPECT_EQ(r.out.find("planted"), std::string::npos) << command[0];
            if (command[0] == "nvidia-smi") {
                EXPECT_FALSE(r.started);
                EXPECT_EQ(r.error_text, "programme système introuvable : nvidia-smi");
            } else {
                EXPECT_TRUE(r.started) << command[0] << ": " << r.error_text;
            }
        }
        // The system's cmd, not a plant that knows no exit code.
        EXPECT_EQ(runner_->run({"cmd", "/c", "exit 7"}, *options).exit_code, 7);

        for (const auto& command : {std::vector<std::string>{"cmd", "/c", "exit 0"},
                                    std::vector<std::string>{"tasklist", "/?"}}) {
            const StartResult s = runner_->start(command, *options);
            ASSERT_TRUE(s.started) << command[0] << ": " << s.error_text;
            if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(s.pid))) {
                WaitForSingleObject(process, 30000);
                CloseHandle(process);
            }
        }
        EXPECT_FALSE(runner_->start({"nvidia-smi"}, *options).started);
    }
    EXPECT_EQ(marks(), std::vector<std::string>{});
}

TEST_F(PlantedPrograms, TheProcessListingNeverComesFromAPlant) {
    // Wine's tasklist lists nothing, so there may be no listing at all; the plant's row never.
    WindowsProcessSource source(make_process_runner());
    if (const auto listing = source.list_processes()) {
        for (const auto& entry : listing->entries) EXPECT_NE(entry.name, "planted.exe");
    }
    EXPECT_EQ(marks(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tovrin::platform
