// The tool windows' PowerShell queries against a stand-in powershell.exe: each script crosses
// the Windows command line as one argument, canned ConvertTo-Json output is read, and a
// failing query is described.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "core/tools/ip_config.h"
#include "core/tools/windows_update.h"
#include "platform/platform.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

// Bundles a temporary folder, a fake powershell.exe inside it and a real process runner. answer()
// sets the next output and exit code, and lines_logged() reads back what the fake recorded.
struct FakePowerShell {
    void answer(const std::string& output, int exit_code = 0) { fake.answer(output, exit_code); }
    std::vector<nlohmann::json> lines_logged(std::size_t count) { return fake.lines(count); }
    PowerShellIpConfigSource source() { return PowerShellIpConfigSource(runner, test::utf8_path(powershell)); }

    // The space, accented letters and apostrophe in the folder name test the quoting of the
    // program path on the command line.
    testing::TempDir dir{L"ip \u00e9t\u00e9 O'Neil"};
    std::filesystem::path powershell = dir.path() / L"powershell.exe";
    test::FakePowerShellProgram fake{powershell, dir.path()};
    std::shared_ptr<ProcessRunner> runner = platform::make_process_runner();
};

TEST(WinIpConfig, TheQueryReachesPowerShellWholeAndItsAnswerIsRead) {
    FakePowerShell ps;
    // BOM-prefixed JSON with escaped quotes inside a string and a null DNS list.
    ps.answer("\xEF\xBB\xBF{\"Description\":\"Carte \\\"Wi-Fi\\\" d'\u00e9t\u00e9\",\"MACAddress\":\"AA:BB:CC:DD:EE:FF\","
              "\"DHCPEnabled\":true,\"IPAddress\":[\"192.168.1.20\",\"fe80::1\"],\"DefaultIPGateway\":[\"192.168.1.1\"],"
              "\"DNSServerSearchOrder\":null}\r\n");
    const auto adapters = ps.source().collect_ip_configuration();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].description, "Carte \"Wi-Fi\" d'\u00e9t\u00e9");
    // The IPAddress array is split by form: dotted addresses go to ipv4, colon forms to ipv6.
    EXPECT_EQ(adapters[0].ipv4, std::vector<std::string>{"192.168.1.20"});
    EXPECT_EQ(adapters[0].ipv6, std::vector<std::string>{"fe80::1"});
    // A null DNSServerSearchOrder gives an empty list.
    EXPECT_TRUE(adapters[0].dns.empty());

    const auto lines = ps.lines_logged(1);
    ASSERT_EQ(lines.size(), 1u);
    // The fake logs its argv. The whole script must arrive as the single argument after -Command.
    EXPECT_EQ(lines[0]["argv"].get<std::vector<std::string>>(),
              (std::vector<std::string>{test::utf8_path(ps.powershell), "-NoProfile", "-NonInteractive",
                                        "-ExecutionPolicy", "Bypass", "-Command", ip_config_script()}));
}

TEST(WinIpConfig, AFailingQueryIsDescribed) {
    FakePowerShell ps;
    // Error text together with exit code 1.
    ps.answer("Get-CimInstance : Acc\u00e8s refus\u00e9\r\n", 1);
    try {
        ps.source().collect_ip_configuration();
        FAIL() << "no failure";
    } catch (const IpConfigError& e) {
        // The message is the error output without its trailing CRLF.
        EXPECT_EQ(std::string(e.what()), "Get-CimInstance : Acc\u00e8s refus\u00e9");
    }
    // A powershell path that does not exist also throws IpConfigError.
    PowerShellIpConfigSource missing(ps.runner, test::utf8_path(ps.dir.path() / L"nowhere" / L"powershell.exe"));
    EXPECT_THROW(missing.collect_ip_configuration(), IpConfigError);
}

TEST(WinUpdateSearch, TheSearchReachesPowerShellWholeAndItsCountIsShown) {
    FakePowerShell ps;
    const std::string program = test::utf8_path(ps.powershell);
    ps.answer("{\"Count\":3}\r\n");
    // A Count of 3 becomes the message about available updates, and the arguments logged must
    // equal windows_update_argv.
    EXPECT_EQ(extra_tools::search_updates(*ps.runner, Host::windows, program),
              "3 mise(s) \u00e0 jour disponible(s). Ouvrez Windows Update pour les consulter.");
    const auto lines = ps.lines_logged(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["argv"].get<std::vector<std::string>>(), extra_tools::windows_update_argv(program));

    // Empty output with exit code 0 means no updates. With exit code 1 and no text, a fixed
    // failure message is shown.
    ps.answer("", 0);
    EXPECT_EQ(extra_tools::search_updates(*ps.runner, Host::windows, program), "Windows est \u00e0 jour.");
    ps.answer("", 1);  // nothing on standard error
    EXPECT_EQ(extra_tools::search_updates(*ps.runner, Host::windows, program),
              "V\u00e9rification indisponible : La recherche Windows Update a \u00e9chou\u00e9.");
}

}  // namespace
}  // namespace tovrin
