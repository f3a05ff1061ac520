/*
 * Tests how PowerShell commands are built and started with elevation: hashing, literal quoting,
 * the exact argument vectors of the start and wait forms, UTF-16LE encoding, and the script-file
 * path with its hash check. ElevatedRunner is driven through a ScriptedRunner that answers only
 * the vectors registered with on() and records every call, so each test registers the exact vector
 * it expects and then reads calls(). A fixed clock makes script file names predictable. A fake
 * PowerShell replays the decoded command to show what would run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/programs/hidden_process.h"
#include "core/programs/powershell.h"
#include "core/programs/elevated_runner.h"
#include "core/text/sha256.h"
#include "fakes/scripted_runner.h"
#include "helpers/fake_powershell_logic.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using testing::decode_encoded_command;
using testing::exited;

const std::string PS = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

TEST(Sha256, KnownVectorsAndBlockBoundaries) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // Lengths 55, 56, 63, 64, 65, 119 and 120 sit around the points where the padding and 8-byte
    // length spill into another 64-byte block. Expected output is uppercase hex.
    const Case cases[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(55, 'a'), "9F4390F8D30C2DD92EC9F095B65E2B9AE9B0A925A5258E241C9F1E910F734318"},
        {std::string(56, 'a'), "B35439A4AC6F0948B6D6F9E3C6AF0F5F590CE20F1BDE7090EF7970686EC6738A"},
        {std::string(63, 'a'), "7D3E74A05D7DB15BCE4AD9EC0658EA98E3F06EEECF16B4C6FFF2DA457DDC2F34"},
        {std::string(64, 'a'), "FFE054FE7AE0CB6DC65C3AF9B61D5209F439851DB43D0BA5997337DF154668EB"},
        {std::string(65, 'a'), "635361C48BB9EAB14198E76EA8AB7F1A41685D6AD62AA9146D301D4F17EB0AE0"},
        {std::string(119, 'a'), "31EBA51C313A5C08226ADF18D4A359CFDFD8D2E816B13F4AF952F7EA6584DCFB"},
        {std::string(120, 'a'), "2F3D335432C70B580AF0E8E1B3674A7C020D683AA5F73AAAEDFDC55AF904C21C"},
        {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const Case& c : cases) EXPECT_EQ(sha256_hex(c.input), c.hex) << c.input.size() << " bytes";
}

TEST(PsQuote, DoublesSingleQuotesAndKeepsEverythingElse) {
    // The value is wrapped in single quotes and doubling is the only escape. $, backticks and
    // double quotes of any shape pass through unchanged, since a single-quoted literal does not
    // expand them.
    const std::pair<const char*, const char*> cases[] = {
        {"O'Neil", "'O''Neil'"},
        {"", "''"},
        {"''", "''''''"},
        {"C:\\Program Files\\Jeux d'été\\a.exe", "'C:\\Program Files\\Jeux d''été\\a.exe'"},
        {"$env:TEMP `n \"x\"", "'$env:TEMP `n \"x\"'"},
        // PowerShell ends a literal at the typographic single quotes too.
        {"l’éditeur$(calc)", "'l’’éditeur$(calc)'"},
        {"‘a‚b‛", "'‘‘a‚‚b‛‛'"},
        {"“—…", "'“—…'"},
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(ps_quote(value), quoted);
}

TEST(ElevatedRunnerText, PowerShellIsNamedInFullUnderTheWindowsFolder) {
    // A trailing backslash on the Windows folder does not produce a doubled separator.
    EXPECT_EQ(system_powershell_path("C:\\Windows"), PS);
    EXPECT_EQ(system_powershell_path("C:\\Windows\\"), PS);
}

TEST(ElevatedRunnerText, ArgumentVectorsOfBothFormsAreExact) {
    const std::string command = "Set-ItemProperty -Name EnableLUA -Value 1";
    const std::string encoded = encode_powershell_command(command);
    const std::string start_launcher =
        "Start-Process '" + PS +
        "' -WindowStyle Hidden -Verb RunAs -ArgumentList '-NoProfile -NonInteractive -WindowStyle Hidden "
        "-EncodedCommand " + encoded + "'";
    const std::string wait_launcher =
        "$p=Start-Process '" + PS +
        "' -WindowStyle Hidden -Verb RunAs -Wait -PassThru -ArgumentList '-NoProfile -NonInteractive -WindowStyle "
        "Hidden -EncodedCommand " + encoded + "'; if($null -eq $p){exit 1}else{exit $p.ExitCode}";
    const std::vector<std::string> direct{PS, "-NoProfile", "-NonInteractive", "-EncodedCommand", encoded};

    // When already admin, both forms run PowerShell directly on the encoded command. Otherwise a
    // plain PowerShell calls Start-Process with RunAs. Only the wait form waits and passes back
    // the child's exit code, exiting 1 when no process object returns.
    EXPECT_EQ(elevated_start_argv(command, true, PS), direct);
    EXPECT_EQ(elevated_start_argv(command, false, PS),
              (std::vector<std::string>{PS, "-NoProfile", "-Command", start_launcher}));
    EXPECT_EQ(elevated_wait_argv(command, true, PS), direct);
    EXPECT_EQ(elevated_wait_argv(command, false, PS),
              (std::vector<std::string>{PS, "-NoProfile", "-NonInteractive", "-Command", wait_launcher}));
}

TEST(ElevatedRunnerText, EncodedCommandRoundTripsAccentsAndEmoji) {
    const std::string script = "Rename-NetAdapter -Name 'Ethernet é''à' -NewName 'Réseau 🎮 日本'\nexit 0";
    const auto argv = elevated_start_argv(script, true, PS);
    // Decoding the last argument gives back the script exactly, newline and non-ASCII text
    // included.
    EXPECT_EQ(decode_encoded_command(argv.back()), script);
    // Byte for byte what PowerShell expects: UTF-16LE without a byte-order mark.
    EXPECT_EQ(encode_powershell_command("Write-Output 'é'"), "VwByAGkAdABlAC0ATwB1AHQAcAB1AHQAIAAnAOkAJwA=");
}

TEST(ElevatedRunnerText, ScriptFileNameAndBytes) {
    // The name is the prefix, an underscore, the full clock value, then .ps1.
    EXPECT_EQ(script_file_name("tovrin_firewall_block", 1767225600000), "tovrin_firewall_block_1767225600000.ps1");
    // The file bytes are the UTF-8 text preceded by the three-byte byte-order mark.
    EXPECT_EQ(script_file_bytes("é"), "\xEF\xBB\xBF\xC3\xA9");
}

TEST(ElevatedRunnerText, CheckedCommandReadsOnceAndRunsOnlyTheTextItRead) {
    const std::string path = "C:\\Users\\Zoé O'Neil\\AppData\\Local\\Temp\\tovrin_firewall_block_1.ps1";
    // The path has an apostrophe and accents, so only its quoted form can appear in the command.
    const std::string command = script_file_command(path, std::string(64, 'A'));
    const std::string quoted = ps_quote(path);
    // The path appears once, as the file read; never as something to call.
    EXPECT_EQ(command.find(quoted), command.rfind(quoted));
    EXPECT_NE(command.find("[System.IO.File]::ReadAllBytes(" + quoted + ")"), std::string::npos);
    EXPECT_EQ(command.find("& " + quoted), std::string::npos);
    EXPECT_EQ(command.find(". " + quoted), std::string::npos);
    // The mismatch exit comes before the text is turned into code.
    const auto mismatch = command.find("if($h -ne '" + std::string(64, 'A') + "'){exit 86}");
    const auto create = command.find("[scriptblock]::Create($t)");
    ASSERT_NE(mismatch, std::string::npos);
    ASSERT_NE(create, std::string::npos);
    EXPECT_LT(mismatch, create);
    // Any exception during the read or the check also exits with the same code.
    EXPECT_NE(command.find("catch{exit 86}"), std::string::npos);
    EXPECT_EQ(SCRIPT_INTEGRITY_EXIT_CODE, 86);
}

// The admin lambda reads the member when called, so a test can set admin after construction. The
// clock always returns one value, which fixes the script name, and the temp folder name holds an
// apostrophe and accents to exercise quoting.
struct RunnerFixture {
    testing::ScriptedRunner processes;
    bool admin = false;
    testing::TempDir temp{"temp d'été"};
    ElevatedRunner runner{processes, ElevationHost{[this] { return admin; }, "C:\\Windows", temp.path(),
                                                   [] { return 1767225600000LL; }}};
};

TEST(ElevatedRunner, StartFormStartsWithoutWaitingAndTellsNothing) {
    for (bool admin : {false, true}) {
        RunnerFixture f;
        f.admin = admin;
        // The vector is registered before the call. Any other vector would get no answer and throw
        // ProcessError, as the last case shows.
        const auto argv = elevated_start_argv("exit 0", admin, PS);
        f.processes.on(argv, exited(0));
        f.runner.run_elevated_powershell("exit 0");
        ASSERT_EQ(f.processes.calls().size(), 1u);
        EXPECT_EQ(f.processes.calls()[0].argv, argv);
        // The start form returns without waiting for PowerShell to finish.
        EXPECT_FALSE(f.processes.calls()[0].waited);
    }
    RunnerFixture missing;  // no answer scripted: PowerShell cannot start
    EXPECT_THROW(missing.runner.run_elevated_powershell("exit 0"), ProcessError);
}

TEST(ElevatedRunner, WaitFormIsTrueOnlyForExitCodeZero) {
    struct Case {
        RunResult result;
        bool expected;
    };
    const Case cases[] = {
        {exited(0), true}, {exited(3), false}, {exited(1), false}, {testing::not_found(), false},
        {testing::timed_out(), false},
    };
    for (bool admin : {false, true}) {
        for (const Case& c : cases) {
            RunnerFixture f;
            f.admin = admin;
            f.processes.on(elevated_wait_argv("exit 3", admin, PS), c.result);
            // Only exit 0 counts as success. A failed start or a timeout returns false instead of
            // throwing.
            EXPECT_EQ(f.runner.run_elevated_powershell_wait("exit 3"), c.expected);
            ASSERT_EQ(f.processes.calls().size(), 1u);
            EXPECT_TRUE(f.processes.calls()[0].waited);
            EXPECT_FALSE(f.processes.calls()[0].options.capture);  // output to the null device
            EXPECT_EQ(f.processes.calls()[0].options.timeout_seconds, 120.0);  // bounded, with room for consent
        }
    }
}

TEST(ElevatedRunner, AdminTestThatThrowsCountsAsNotElevated) {
    testing::ScriptedRunner processes;
    // An admin test that throws is treated as not elevated, and so is a default host with no test
    // at all.
    ElevatedRunner runner(processes, ElevationHost{[]() -> bool { throw std::runtime_error("no shell32"); }, "C:\\W", {}, {}});
    EXPECT_FALSE(runner.is_running_as_admin());
    EXPECT_FALSE(ElevatedRunner(processes, ElevationHost{}).is_running_as_admin());
}

// The command a script file gets, as the fake PowerShell would receive it.
std::string started_command(const testing::ScriptedRunner& processes) {
    // Returns empty when nothing was recorded; otherwise decodes the encoded command of the last
    // call.
    const auto calls = processes.calls();
    if (calls.empty()) return {};
    return decode_encoded_command(testing::encoded_command_of(calls.back().argv));
}

TEST(ElevatedRunner, ScriptFileIsWrittenWithBomAndStartedThroughItsCheck) {
    RunnerFixture f;
    const std::string script = "New-NetFirewallRule -DisplayName 'Tovrin - Block Jeu d''été 🎮'";
    const std::string path = [&] {
        // u8string keeps the accented temp path as UTF-8 bytes, matching the text the runner
        // quotes into the command.
        const auto u8 = (f.temp.path() / "tovrin_firewall_block_1767225600000.ps1").u8string();
        return std::string(u8.begin(), u8.end());
    }();
    // The registered vector is the non-admin start form of the check command, carrying the hash of
    // the exact bytes written. A match therefore proves both the command text and the file
    // content.
    f.processes.on(elevated_start_argv(script_file_command(path, sha256_hex(script_file_bytes(script))), false, PS),
                   exited(0));
    const auto file = f.runner.run_elevated_powershell_script(script, "tovrin_firewall_block");
    EXPECT_EQ(file.filename(), "tovrin_firewall_block_1767225600000.ps1");
    EXPECT_EQ(testing::read_whole_file(path), script_file_bytes(script));
    ASSERT_EQ(f.processes.calls().size(), 1u);  // the scripted vector matched exactly

    // Replaying the decoded command reads the file as written, the hashes agree, and only the
    // script runs.
    const auto run = testing::run_decoded_command(started_command(f.processes), testing::read_whole_file, 86);
    EXPECT_FALSE(run.refused);
    EXPECT_EQ(run.ran, std::vector<std::string>{script});
}

TEST(ElevatedRunner, ScriptFileSwappedBeforeTheElevatedReadRunsNothing) {
    RunnerFixture f;
    // Nothing answers for PowerShell here: the start fails, but the command it was given is recorded.
    try {
        f.runner.run_elevated_powershell_script("Remove-NetFirewallRule -DisplayName 'x'", "tovrin_firewall_delete");
    } catch (const ProcessError&) {
    }
    const auto file = f.temp.path() / "tovrin_firewall_delete_1767225600000.ps1";
    {
        // Rewriting the file after it was hashed makes the elevated read see different bytes.
        std::ofstream swap(file, std::ios::binary | std::ios::trunc);
        swap << "\xEF\xBB\xBF" << "Add-LocalGroupMember Administrators evil";
    }
    const auto run = testing::run_decoded_command(started_command(f.processes), testing::read_whole_file, 86);
    EXPECT_TRUE(run.refused);
    EXPECT_TRUE(run.ran.empty());
    EXPECT_EQ(run.exit_code, SCRIPT_INTEGRITY_EXIT_CODE);

    std::filesystem::remove(file);  // gone before the read: nothing runs either
    EXPECT_TRUE(testing::run_decoded_command(started_command(f.processes), testing::read_whole_file, 86).refused);
}

TEST(ElevatedRunner, ScriptFileThatCannotBeWrittenThrowsAndStartsNothing) {
    testing::ScriptedRunner processes;
    testing::TempDir temp;
    // The temp folder does not exist, so writing the script file throws before any process is
    // started.
    ElevatedRunner runner(processes, ElevationHost{{}, "C:\\Windows", temp.path() / "missing folder", {}});
    EXPECT_ANY_THROW(runner.run_elevated_powershell_script("exit 0", "tovrin_firewall_block"));
    EXPECT_TRUE(processes.calls().empty());
}

}  // namespace
}  // namespace tovrin
