// The update search's count and status lines, and what the open button starts.
#include <gtest/gtest.h>

#include <set>

#include "core/tools/windows_update.h"
#include "fakes/scripted_runner.h"

namespace tovrin::extra_tools {
namespace {

using tovrin::testing::exited;

// The Windows search runs one PowerShell command, and each case checks the status line
// search_updates builds from its result. Standard output tolerates a leading UTF-8 byte order mark
// and a trailing CRLF. Empty output and an object without Count both count as up to date. A Count
// given as a numeric string is accepted, while a non-numeric one is quoted in the message. On
// failure, standard error is trimmed of surrounding blanks and used as the reason, with a fixed
// message when it is empty.
TEST(UpdateSearch, WindowsAnswersAndFailures) {
    const std::vector<std::string> argv = windows_update_argv();
    // Exactly five entries: the four fixed PowerShell switches, then the whole script as a single
    // last argument.
    ASSERT_EQ(argv.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 4),
              (std::vector<std::string>{"powershell.exe", "-NoProfile", "-NonInteractive", "-Command"}));
    EXPECT_EQ(argv[4],
              "$ErrorActionPreference='Stop';$session=New-Object -ComObject Microsoft.Update.Session;"
              "$searcher=$session.CreateUpdateSearcher();$result=$searcher.Search(\"IsInstalled=0 and IsHidden=0\");"
              "[PSCustomObject]@{Count=$result.Updates.Count}|ConvertTo-Json -Compress");

    // Each case pairs a scripted process result with the exact status text expected from it.
    struct Case {
        RunResult run;
        std::string status;
    };
    const Case cases[] = {
        {exited(0, "{\"Count\":0}"), "Windows est à jour."},
        {exited(0, "\xEF\xBB\xBF{\"Count\":3}\r\n"), "3 mise(s) à jour disponible(s). Ouvrez Windows Update pour les consulter."},
        {exited(0, ""), "Windows est à jour."},
        {exited(0, "{}"), "Windows est à jour."},
        {exited(0, "{\"Count\":\"12\"}"), "12 mise(s) à jour disponible(s). Ouvrez Windows Update pour les consulter."},
        {exited(1, "", ""), "Vérification indisponible : La recherche Windows Update a échoué."},
        {exited(1, "", " Exception HRESULT 0x8024402C \r\n"), "Vérification indisponible : Exception HRESULT 0x8024402C"},
        {exited(0, "Search : accès refusé"), "Vérification indisponible : réponse JSON illisible"},
        {exited(0, "{\"Count\":\"beaucoup\"}"), "Vérification indisponible : nombre de mises à jour illisible : \"beaucoup\""},
        {tovrin::testing::timed_out(), "Vérification indisponible : pas de réponse en 35 s"},
        {tovrin::testing::not_found(), "Vérification indisponible : No such file or directory"},
    };
    for (const Case& c : cases) {
        // A fresh runner per case, so calls() holds only this case's single run.
        tovrin::testing::ScriptedRunner runner;
        runner.on(argv, c.run);
        // On failure, the case's standard output is printed to show which one broke.
        EXPECT_EQ(search_updates(runner, Host::windows), c.status) << c.run.out;
        ASSERT_EQ(runner.calls().size(), 1u);
        // Each case, whatever its outcome, runs with a 35-second timeout, which matches the "pas
        // de réponse en 35 s" status of the timeout case.
        EXPECT_EQ(runner.calls()[0].options.timeout_seconds, 35.0);
    }
}

// On Linux the count is the number of lines that begin with "Inst": four here, including
// linux-image with no installed version in brackets. The "3 upgraded" summary, the Conf lines and
// the indented " Inst" line are not counted.
TEST(UpdateSearch, AptSimulationCountsItsInstLines) {
    const std::string simulated =
        "Reading package lists...\nBuilding dependency tree...\nCalculating upgrade...\n"
        "The following packages will be upgraded:\n  libssl3 openssl tzdata\n"
        "3 upgraded, 1 newly installed, 0 to remove and 0 not upgraded.\n"
        "Inst libssl3 [3.0.11-1~deb12u1] (3.0.13-1~deb12u1 Debian-Security:12/stable-security [amd64])\n"
        "Inst openssl [3.0.11-1~deb12u1] (3.0.13-1~deb12u1 Debian-Security:12/stable-security [amd64])\n"
        "Inst tzdata [2024a-0+deb12u1] (2024b-0+deb12u1 Debian:12.7/stable [all])\n"
        "Inst linux-image-6.1.0-26-amd64 (6.1.112-1 Debian-Security:12/stable-security [amd64])\n"
        "Conf libssl3 (3.0.13-1~deb12u1 Debian-Security:12/stable-security [amd64])\n"
        "Conf openssl (3.0.13-1~deb12u1 Debian-Security:12/stable-security [amd64])\n"
        " Inst not-a-line-start\n";
    struct Case {
        RunResult run;
        std::string status;
    };
    // With exit code 100, the first stderr line, without its newline, is the reason; with no
    // stderr, a fixed failure message is used instead.
    const Case cases[] = {
        {exited(0, simulated), "4 mise(s) à jour disponible(s). Ouvrez le gestionnaire de mises à jour pour les consulter."},
        {exited(0, "Reading package lists...\n0 upgraded, 0 newly installed, 0 to remove and 0 not upgraded.\n"),
         "Le système est à jour."},
        {exited(100, "", "E: Could not open lock file\n"), "Vérification indisponible : E: Could not open lock file"},
        {exited(100), "Vérification indisponible : La recherche des mises à jour a échoué."},
        {tovrin::testing::timed_out(), "Vérification indisponible : pas de réponse en 35 s"},
        {tovrin::testing::not_found(), "Vérification indisponible : No such file or directory"},
    };
    for (const Case& c : cases) {
        tovrin::testing::ScriptedRunner runner;
        // The only command scripted is a simulated dist-upgrade with apt's locking turned off.
        runner.on({"apt-get", "-s", "-o", "Debug::NoLocking=1", "dist-upgrade"}, c.run);
        EXPECT_EQ(search_updates(runner, Host::linux), c.status);
    }
}

// On Windows the program probe is not consulted and the settings URI is opened. On Linux the
// preference order is update-manager, then gnome-software, then plasma-discover. With none
// installed, a hint with the apt commands is returned.
TEST(UpdateOpening, SettingsPageOnWindowsFirstInstalledUpdaterOnLinuxElseTheCommand) {
    const UpdateOpen windows = decide_update_open(Host::windows, {});
    EXPECT_EQ(windows.kind, UpdateOpen::Kind::uri);
    EXPECT_EQ(windows.uri, "ms-settings:windowsupdate");

    // Builds a probe that answers true only for names in the given set; the set is captured by
    // value, so the lambda owns its copy.
    const auto with = [](std::set<std::string> programs) {
        return decide_update_open(Host::linux, [programs](const std::string& p) { return programs.count(p) > 0; });
    };
    UpdateOpen open = with({"plasma-discover", "update-manager"});
    EXPECT_EQ(open.kind, UpdateOpen::Kind::start_process);
    EXPECT_EQ(open.argv, std::vector<std::string>{"update-manager"});
    open = with({"plasma-discover", "gnome-software"});
    EXPECT_EQ(open.argv, (std::vector<std::string>{"gnome-software", "--mode=updates"}));
    open = with({"plasma-discover"});
    EXPECT_EQ(open.argv, (std::vector<std::string>{"plasma-discover", "--mode", "update"}));
    open = with({});
    EXPECT_EQ(open.kind, UpdateOpen::Kind::hint);
    EXPECT_EQ(open.hint, "Aucun gestionnaire de mises à jour graphique installé. Mettez le système à jour avec : "
                         "sudo apt update && sudo apt full-upgrade");
}

}  // namespace
}  // namespace tovrin::extra_tools
