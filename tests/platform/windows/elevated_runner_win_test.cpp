// The elevated runner against a stand-in powershell.exe: the full path under the Windows
// folder wins over one in the working folder or earlier on PATH, exit codes come back through
// the wait form, and a script file changed before the elevated read runs nothing.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/programs/elevated_runner.h"
#include "helpers/fake_powershell_logic.h"
#include "platform/platform.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

// Reads an environment variable into a buffer of 32768 wide characters, the largest size Windows
// allows for one, then trims it to the count GetEnvironmentVariableW returns; an unset variable
// gives a count of zero and so an empty string.
std::wstring env(const wchar_t* name) {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

bool same_path(const std::string& a, const std::filesystem::path& b) {
    return _wcsicmp(platform::to_wide(a).c_str(), b.wstring().c_str()) == 0;
}

struct FakeSystem {
    FakeSystem() {
        windows = dir.path() / L"Windows";
        powershell = windows / L"System32" / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
        std::filesystem::create_directories(powershell.parent_path());
        std::filesystem::create_directories(decoy);
        std::filesystem::create_directories(temp);
        // All three copies are the same program, so only the logged exe path tells which one was
        // started.
        const auto fake = test::test_program_dir() / L"tovrin_fake_powershell.exe";
        std::filesystem::copy_file(fake, powershell);
        std::filesystem::copy_file(fake, decoy / L"powershell.exe");
        std::filesystem::copy_file(fake, dir.path() / L"powershell.exe");
        // PATH is saved before the decoy is put in front of it, so the destructor gives back the
        // untouched value.
        old_path = env(L"PATH");
        wchar_t cwd[MAX_PATH];
        // assign takes the character count GetCurrentDirectoryW returns, so the saved folder
        // carries no trailing nulls.
        old_cwd.assign(cwd, GetCurrentDirectoryW(MAX_PATH, cwd));
        // A planted powershell.exe in the working folder and first on PATH.
        SetEnvironmentVariableW(L"PATH", (decoy.wstring() + L";" + old_path).c_str());
        SetCurrentDirectoryW(dir.path().c_str());
        SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_LOG", log.c_str());
    }
    // Passing nullptr to SetEnvironmentVariableW deletes the variable, so a test that set HOLD or
    // REFUSE leaves nothing behind for the next one.
    ~FakeSystem() {
        SetEnvironmentVariableW(L"PATH", old_path.c_str());
        SetCurrentDirectoryW(old_cwd.c_str());
        for (const wchar_t* name : {L"TOVRIN_FAKE_PS_LOG", L"TOVRIN_FAKE_PS_HOLD", L"TOVRIN_FAKE_PS_REFUSE"})
            SetEnvironmentVariableW(name, nullptr);
    }

    ElevatedRunner runner(bool admin) {
        return ElevatedRunner(*processes, ElevationHost{[admin] { return admin; }, test::utf8_path(windows), temp, {}});
    }

    std::vector<nlohmann::json> lines(std::size_t count) { return test::logged_lines(log, count); }

    // Accents and an apostrophe in the folder name make every path passed on a command line or
    // written into a script go through quoting and non-ASCII text.
    testing::TempDir dir{L"ps \u00e9t\u00e9 O'Neil"};
    std::filesystem::path windows, powershell;
    std::filesystem::path decoy = dir.path() / L"decoy";
    std::filesystem::path temp = dir.path() / L"temp d'\u00e9t\u00e9";
    std::filesystem::path log = dir.path() / L"log.jsonl";
    std::wstring old_path, old_cwd;
    std::unique_ptr<ProcessRunner> processes = platform::make_process_runner();
};

// The platform's admin test must agree with IsUserAnAdmin, and the host it builds must carry a
// callable admin test and existing system and temp folders.
TEST(WinElevation, AdminTestIsWhatIsUserAnAdminAnswers) {
    EXPECT_EQ(platform::is_running_as_admin(), IsUserAnAdmin() != FALSE);
    const ElevationHost host = platform::make_elevation_host();
    ASSERT_TRUE(host.is_running_as_admin);
    EXPECT_EQ(host.is_running_as_admin(), platform::is_running_as_admin());
    EXPECT_TRUE(std::filesystem::is_directory(platform::to_wide(host.system_root))) << host.system_root;
    EXPECT_TRUE(std::filesystem::is_directory(host.temp_dir));
}

// For each admin state one script ends in exit 0 and one in exit 3; the wait form maps the first
// to true and the second to false, and four log lines come back.
TEST(WinElevation, WaitFormStartsTheSystemPowerShellAndMapsExitCodes) {
    FakeSystem sys;
    for (bool admin : {false, true}) {
        auto runner = sys.runner(admin);
        EXPECT_TRUE(runner.run_elevated_powershell_wait("Write-Output 'Réseau'\nexit 0"));
        EXPECT_FALSE(runner.run_elevated_powershell_wait("Disable-NetAdapter -Name 'Wi-Fi é'\nexit 3"));
    }
    const auto lines = sys.lines(4);
    ASSERT_EQ(lines.size(), 4u);
    const std::string ps = test::utf8_path(sys.powershell);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& line = lines[i];
        EXPECT_TRUE(same_path(line["exe"], sys.powershell)) << line["exe"];
        // The loop ran false before true, so entries 0 and 1 are the non-admin runs and 2 and 3
        // the admin ones; even entries are the exit 0 script.
        const bool admin = i >= 2;
        const std::string script = i % 2 == 0 ? "Write-Output 'Réseau'\nexit 0" : "Disable-NetAdapter -Name 'Wi-Fi é'\nexit 3";
        auto expected = elevated_wait_argv(script, admin, ps);
        EXPECT_EQ(line["argv"].get<std::vector<std::string>>(), expected);
        // For the non-admin runs the logged target must also be the system PowerShell, not the
        // decoy or the working-folder copy.
        if (!admin) {
            EXPECT_TRUE(same_path(line["target"], sys.powershell)) << line["target"];
        }
        EXPECT_EQ(line["ran"], std::vector<std::string>{script});
    }
}

TEST(WinElevation, RefusedConsentIsFalseAndRunsNothing) {
    FakeSystem sys;
    SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_REFUSE", L"1");
    EXPECT_FALSE(sys.runner(false).run_elevated_powershell_wait("exit 0"));
    const auto lines = sys.lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["consent"], "refused");
    EXPECT_FALSE(lines[0].contains("ran"));
}

TEST(WinElevation, ScriptFileRunsOnlyTheTextThatWasWritten) {
    FakeSystem sys;
    const std::filesystem::path hold = sys.dir.path() / L"go";
    SetEnvironmentVariableW(L"TOVRIN_FAKE_PS_HOLD", hold.c_str());
    auto runner = sys.runner(false);
    const std::string kept = "New-NetFirewallRule -DisplayName 'Tovrin - Block Jeu d''été 🎮'";
    const std::string swapped = "Remove-NetFirewallRule -DisplayName 'x'";
    const auto first = runner.run_elevated_powershell_script(kept, "tovrin_firewall_block");
    Sleep(2);  // the second file gets a later millisecond
    const auto second = runner.run_elevated_powershell_script(swapped, "tovrin_firewall_delete");
    // run_elevated_powershell_script returns the path of the file it wrote: in the host's temp
    // folder, named from the given prefix and an underscore, with a .ps1 extension.
    EXPECT_EQ(first.parent_path(), sys.temp);
    EXPECT_TRUE(first.filename().wstring().starts_with(L"tovrin_firewall_block_"));
    EXPECT_EQ(first.extension(), L".ps1");
    // Before anything runs, the first file holds exactly the bytes script_file_bytes gives for the
    // kept text.
    EXPECT_EQ(testing::read_whole_file(test::utf8_path(first)), script_file_bytes(kept));
    {
        // Another program of the user rewrites the second file before the elevated read.
        std::ofstream out(second, std::ios::binary | std::ios::trunc);
        out << "\xEF\xBB\xBF" << "Add-LocalGroupMember -Group Administrators -Member evil";
    }
    std::ofstream(hold) << "go";
    auto lines = sys.lines(2);
    ASSERT_EQ(lines.size(), 2u);
    // The two starts may finish in either order.
    if (lines[0]["refused"] == true) std::swap(lines[0], lines[1]);
    // The untouched file runs its text; the rewritten one is refused, runs nothing and exits with
    // SCRIPT_INTEGRITY_EXIT_CODE.
    EXPECT_TRUE(same_path(lines[0]["exe"], sys.powershell));
    EXPECT_EQ(lines[0]["refused"], false);
    EXPECT_EQ(lines[0]["ran"], std::vector<std::string>{kept});
    EXPECT_EQ(lines[1]["refused"], true);
    EXPECT_TRUE(lines[1]["ran"].empty());
    EXPECT_EQ(lines[1]["exit"], SCRIPT_INTEGRITY_EXIT_CODE);
}

}  // namespace
}  // namespace tovrin
