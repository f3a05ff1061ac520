// The firewall port against a stand-in powershell.exe: the read script crosses the Windows
// command line intact, canned ConvertTo-Json output becomes rules, failures are described,
// and a block script with a hostile path reaches the elevated PowerShell unchanged.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/firewall/powershell_firewall.h"
#include "platform/platform.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

// Puts test::FakePowerShellProgram at the Windows PowerShell path under a throwaway folder with
// accents and an apostrophe in its name. answer() sets its canned output and exit code, and each
// firewall() builds a fresh PowerShellFirewall that reads through that full path and elevates
// through an ElevatedRunner whose host is never admin and uses the test's temp folder.
struct FakePowerShell {
    // The temp folder must exist before the elevated runner writes script files into it.
    FakePowerShell() { std::filesystem::create_directories(temp); }
    void answer(const std::string& output, int exit_code = 0) { fake.answer(output, exit_code); }
    PowerShellFirewall firewall() {
        auto elevated = std::make_shared<ElevatedRunner>(
            *runner, ElevationHost{[] { return false; }, test::utf8_path(windows), temp, {}});
        return PowerShellFirewall(runner, elevated, test::utf8_path(powershell));
    }
    std::vector<nlohmann::json> lines(std::size_t count) { return fake.lines(count); }

    testing::TempDir dir{L"fw \u00e9t\u00e9 O'Neil"};
    std::filesystem::path windows = dir.path() / L"Windows";
    std::filesystem::path powershell = windows / L"System32" / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
    std::filesystem::path temp = dir.path() / L"temp";
    test::FakePowerShellProgram fake{powershell, dir.path()};
    std::shared_ptr<ProcessRunner> runner = platform::make_process_runner();
};

// A two-rule JSON array becomes two rules in order, the null Program becoming an empty string; the
// log shows the read started by full path with -NoProfile -Command and firewall_rules_script()
// unchanged.
TEST(WinFirewall, ReadsCannedRulesThroughTheRealCommandLine) {
    FakePowerShell ps;
    ps.answer("\xEF\xBB\xBF[{\"Name\":\"Bloquer l'\u00e9t\u00e9\",\"Direction\":\"Outbound\",\"Action\":\"Block\","
              "\"Enabled\":\"True\",\"Profile\":\"Any\",\"Program\":\"C:\\\\Jeux d'\u00e9t\u00e9\\\\a.exe\"},"
              "{\"Name\":\"Teredo\",\"Direction\":\"Inbound\",\"Action\":\"Block\",\"Enabled\":\"False\","
              "\"Profile\":\"Public\",\"Program\":null}]\r\n");
    const FirewallRead read = ps.firewall().read_firewall_rules();
    ASSERT_FALSE(read.error) << *read.error;
    ASSERT_EQ(read.rules.size(), 2u);
    EXPECT_EQ(read.rules[0], (FirewallRule{"Bloquer l'\u00e9t\u00e9", "Outbound", "Block", "True", "Any",
                                           "C:\\Jeux d'\u00e9t\u00e9\\a.exe"}));
    EXPECT_EQ(read.rules[1].program, "");

    const auto lines = ps.lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["argv"].get<std::vector<std::string>>(),
              (std::vector<std::string>{test::utf8_path(ps.powershell), "-NoProfile", "-Command",
                                        firewall_rules_script()}));

    // A lone object, the shape ConvertTo-Json prints for a single rule, must still give one rule.
    ps.answer("{\"Name\":\"Seule\",\"Direction\":\"Inbound\"}");
    const FirewallRead single = ps.firewall().read_firewall_rules();
    ASSERT_EQ(single.rules.size(), 1u);
    EXPECT_EQ(single.rules[0].name, "Seule");
}

// A non-zero exit gives the output, trailing line break trimmed, as the error and no rules; output
// that isn't JSON gives a fixed message; a PowerShell path that doesn't exist gives an error and
// no rules, with no elevated runner supplied.
TEST(WinFirewall, FailuresComeBackDescribedWithoutRules) {
    FakePowerShell ps;
    ps.answer("Get-NetFirewallRule : Acc\u00e8s refus\u00e9\r\n", 1);
    FirewallRead read = ps.firewall().read_firewall_rules();
    EXPECT_EQ(read.error.value_or(""), "Get-NetFirewallRule : Acc\u00e8s refus\u00e9");
    EXPECT_TRUE(read.rules.empty());

    ps.answer("WARNING: not JSON");
    read = ps.firewall().read_firewall_rules();
    EXPECT_EQ(read.error.value_or(""), "r\u00e9ponse JSON illisible");

    PowerShellFirewall missing(ps.runner, nullptr, test::utf8_path(ps.dir.path() / L"nowhere" / L"powershell.exe"));
    read = missing.read_firewall_rules();
    EXPECT_TRUE(read.error);
    EXPECT_TRUE(read.rules.empty());
}

TEST(WinFirewall, BlockScriptWithAHostilePathReachesTheElevatedPowerShellUnchanged) {
    FakePowerShell ps;
    const std::string path = "D:\\O'Neil $env:TEMP\\\u00e9t\u00e9 `n.exe";
    const std::string script = firewall_block_script({path});
    ps.firewall().run_elevated_script(script, "tovrin_firewall_block");
    const auto lines = ps.lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["refused"], false);
    EXPECT_EQ(lines[0]["ran"], std::vector<std::string>{script});
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(ps.temp))
        kept = kept || entry.path().filename().wstring().starts_with(L"tovrin_firewall_block_");
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace tovrin
