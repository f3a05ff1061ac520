/*
 * Tests the Windows ProcessRunner from platform::make_process_runner by starting a helper child
 * program whose first argument picks what it does, such as writing to a pipe, sleeping, spawning a
 * grandchild or echoing its arguments. The fixture's run_child puts the child's path in front of
 * those arguments and adds a default time-out. The tests check that both pipes are drained, that a
 * time-out ends the whole process tree, and that a run returns even when a grandchild keeps the
 * output pipes open. They also check that arguments and program paths survive quoting, that
 * failures to start carry a reason, that concurrent runs keep their own output, that handles are
 * not leaked into the child, and that start() returns without waiting.
 */
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/programs/windows_cmdline.h"
#include "platform/platform.h"
#include "platform/windows/process_runner_win.h"
#include "platform/windows/win_text.h"
#include "win_test_support.h"

namespace tovrin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using test::child_program;
using test::utf8_path;

// Each test gets a fresh runner through the field below, so no state carries over from one test to
// the next.
class WinProcessRunner : public ::testing::Test {
protected:
    // The args are the child's command word and its operands. The child's own UTF-8 path becomes
    // argv[0]. A time-out the caller set is kept, and only an unset one becomes 60 s.
    RunResult run_child(std::vector<std::string> args, RunOptions options = {}) {
        args.insert(args.begin(), utf8_path(child_program()));
        // A guard, so that a fault shows as a failed test rather than a hung suite.
        if (!options.timeout_seconds) options.timeout_seconds = 60;
        return runner->run(args, options);
    }

    std::unique_ptr<ProcessRunner> runner = platform::make_process_runner();
};

// Out and err are tested in separate runs, and the exact size check shows that no byte was lost on
// either pipe.
TEST_F(WinProcessRunner, DrainsBothPipesWhileTheChildWrites) {
    // Far beyond a pipe buffer: reading one pipe after the other, or only after the exit,
    // would block the child for good.
    const std::string big(30000, 'x');
    const RunResult out = run_child({"out", big});
    EXPECT_FALSE(out.timed_out);
    EXPECT_EQ(out.out.size(), big.size());
    const RunResult err = run_child({"err", big});
    EXPECT_FALSE(err.timed_out);
    EXPECT_EQ(err.err.size(), big.size());
}

// A pid that can no longer be opened counts as ended. Otherwise this waits up to 5 s, so a kill
// that is still taking effect can finish.
bool process_has_ended(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// This is the inverse check with no wait, and here a pid that cannot be opened counts as not
// running.
bool process_is_running(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// The child is still running when the 1.5 s time-out fires, so ending only the child would leave
// the grandchild alive. The 12 s bound shows that the runner did not wait for the child to finish
// on its own.
TEST_F(WinProcessRunner, TimeOutAlsoKillsAGrandchildOfAChildStillRunning) {
    RunOptions options;
    options.timeout_seconds = 1.5;
    const auto begin = Clock::now();
    const RunResult r = run_child({"spawn", "30000", "0", "30000"}, options);
    const double seconds = duration<double>(Clock::now() - begin).count();
    EXPECT_TRUE(r.timed_out);
    EXPECT_LT(seconds, 12.0);
    ASSERT_FALSE(r.out.empty());
    // std::stoul reads the leading digits of the output and ignores what follows, so "1234\r\n"
    // gives 1234. It throws if there are no digits.
    const DWORD grandchild = std::stoul(r.out);
    ASSERT_NE(grandchild, 0u);
    EXPECT_TRUE(process_has_ended(grandchild));
}

// Both a run with no time-out and one with a time-out are tried, since the runner may wait
// differently in the two cases. The 2.5 s bound is below the 4 s that the grandchild holds the
// pipes, so the run must end when the child exits, not when the pipes close.
TEST_F(WinProcessRunner, ChildThatLeavesAProgramHoldingItsOutputReturnsWhenItEnds) {
    // The grandchild keeps stdout and stderr open for 4 s and then writes 1 MiB on each. Wine
    // alone takes most of a second to start a program, hence the loose bound.
    for (const std::optional<double> timeout : {std::optional<double>{}, std::optional<double>{60.0}}) {
        RunOptions options;
        options.timeout_seconds = timeout;
        const auto begin = Clock::now();
        const RunResult r = runner->run({utf8_path(child_program()), "spawn", "4000", "5"}, options);
        const double seconds = duration<double>(Clock::now() - begin).count();
        EXPECT_LT(seconds, 2.5);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 5);
        ASSERT_FALSE(r.out.empty());
        const DWORD grandchild = std::stoul(r.out);
        // Left running on purpose, and its late writes find no reader rather than a full pipe.
        EXPECT_TRUE(process_is_running(grandchild));
        // Waiting up to 15 s for the grandchild to finish keeps it from overlapping the next loop
        // pass or the run that follows.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, grandchild);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(WaitForSingleObject(process, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(process);
    }
    EXPECT_EQ(run_child({"out", "still fine"}).out, "still fine");
}

// This is built once and returned by reference. The empty string appears twice, so empty arguments
// in the middle must not be dropped. Runs of backslashes before a quote and at the end of an
// argument exercise the quoting rules.
const std::vector<std::string>& tricky_arguments() {
    static const std::vector<std::string> args = {
        "plain",
        "",
        " ",
        "two words",
        "tab\there",
        "line\nbreak",
        "\"",
        "\"\"",
        "say \"hi\"",
        R"(a\"b)",
        R"(a\\"b)",
        R"(\")",
        R"(C:\dir\file)",
        R"(C:\Program Files\)",
        R"(\\server\share\)",
        R"(tail\)",
        R"(tail \\)",
        "",
        R"(Get-Item 'C:\x y\'; Write-Output "done")",
        "%PATH% ^& | < >",
        "mot d'\u00E9t\u00E9",
        "\u65E5\u672C\u8A9E \u30C6\u30AD\u30B9\u30C8",
        "emoji \U0001F600",
        "trailing blank ",
    };
    return args;
}

// Brackets make empty arguments and trailing blanks visible. For example, {"a", ""} gives
// "[a]\n[]\n".
std::string framed(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += "[" + a + "]\n";
    return text;
}

// This checks build_windows_command_line against the system's own splitter without starting a
// process. "prog" is a plain first token, because the splitter reads the program name by simpler
// rules than the other arguments.
TEST_F(WinProcessRunner, ArgumentsArriveIntactThroughTheSystemSplitter) {
    std::vector<std::string> argv{"prog"};
    argv.insert(argv.end(), tricky_arguments().begin(), tricky_arguments().end());
    const std::wstring line = platform::to_wide(build_windows_command_line(argv));
    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i) back.push_back(platform::to_utf8(split[i]));
    // CommandLineToArgvW returns one block allocated with LocalAlloc, which is freed in one call.
    LocalFree(split);
    EXPECT_EQ(back, argv);
}

TEST_F(WinProcessRunner, ArgumentsArriveIntactInTheChild) {
    std::vector<std::string> args{"args"};
    args.insert(args.end(), tricky_arguments().begin(), tricky_arguments().end());
    const RunResult r = run_child(args);
    ASSERT_TRUE(r.started) << r.error_text;
    EXPECT_EQ(r.out, framed(tricky_arguments()));
}

// The folder and file names have blanks and non-ASCII letters, so the program path itself must be
// quoted and passed as UTF-16.
TEST_F(WinProcessRunner, ProgramPathMayHoldBlanksAndNonAscii) {
    tovrin::testing::TempDir dir(L"d\u00E9p\u00F4t \u65E5\u672C");
    const auto copy = dir.path() / L"child copy \u00E9.exe";
    std::filesystem::copy_file(child_program(), copy);
    const RunResult r = runner->run({utf8_path(copy), "args", "x y"}, {});
    ASSERT_TRUE(r.started) << r.error_text;
    EXPECT_EQ(r.out, "[x y]\n");
}

TEST_F(WinProcessRunner, AHiddenWindowIsAConsoleWithoutAWindow) {
    // CREATE_NO_WINDOW gives a console child a console of its own, without a window
    // (DETACHED_PROCESS would leave it none at all).
    EXPECT_EQ(platform::window_creation_flags(true), static_cast<std::uint32_t>(CREATE_NO_WINDOW));
    EXPECT_EQ(platform::window_creation_flags(false), 0u);
    EXPECT_EQ(run_child({"console"}).out, "console");
}

// Each case must fail both in run() and in start(), with a non-empty reason. The NUL case builds a
// three-byte string with an explicit length, since the literal alone would stop at the NUL. A
// Windows command line cannot carry a NUL.
TEST_F(WinProcessRunner, FailuresToStartAreReportedWithTheirReason) {
    const std::string child = utf8_path(child_program());
    const tovrin::testing::TempDir scratch;
    RunOptions missing_dir;
    missing_dir.cwd = utf8_path(scratch / L"no such folder");
    const struct {
        const char* what;
        std::vector<std::string> argv;
        RunOptions options;
    } cases[] = {
        {"missing program", {"tovrin-no-such-program-4711", "x"}, {}},
        {"missing absolute path", {utf8_path(test::test_program_dir() / L"missing.exe")}, {}},
        {"missing working directory", {child, "exit", "0"}, missing_dir},
        {"no program", {}, {}},
        {"NUL in an argument", {child, "out", std::string("a\0b", 3)}, {}},
    };
    for (const auto& c : cases) {
        const RunResult run = runner->run(c.argv, c.options);
        EXPECT_FALSE(run.started) << c.what;
        EXPECT_FALSE(run.error_text.empty()) << c.what;
        const StartResult start = runner->start(c.argv, c.options);
        EXPECT_FALSE(start.started) << c.what;
        EXPECT_FALSE(start.error_text.empty()) << c.what;
    }
}

TEST_F(WinProcessRunner, MissingProgramGivesTheSystemText) {
    const RunResult r = runner->run({utf8_path(test::test_program_dir() / L"tovrin-no-such-program-4711.exe")}, {});
    EXPECT_EQ(r.error_text, platform::system_error_text(ERROR_FILE_NOT_FOUND));
    // The reason must be a single line, with no trailing line break.
    EXPECT_EQ(r.error_text.find('\n'), std::string::npos);
    // A bare name is looked for among the system's programs only.
    EXPECT_EQ(runner->run({"tovrin-no-such-program-4711"}, {}).error_text,
              "programme système introuvable : tovrin-no-such-program-4711");
}

// The results vector is sized before any thread starts, so each thread writes only its own slot
// and no locking is needed. The index i is captured by value.
TEST_F(WinProcessRunner, ConcurrentRunsKeepTheirOwnOutput) {
    constexpr int RUNS = 6;
    std::vector<RunResult> results(RUNS);
    std::vector<std::thread> threads;
    for (int i = 0; i < RUNS; ++i) {
        threads.emplace_back([&, i] { results[i] = run_child({"out", "run " + std::to_string(i)}); });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < RUNS; ++i) EXPECT_EQ(results[i].out, "run " + std::to_string(i));
}

// True once a child of ours runs the test child program.
bool child_of_ours_is_running() {
    // A process matches only if its parent is this process and its image name matches, ignoring
    // case. A failed snapshot counts as not found.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        found = entry.th32ParentProcessID == GetCurrentProcessId() &&
                _wcsicmp(entry.szExeFile, L"tovrin_test_child.exe") == 0;
    }
    CloseHandle(snapshot);
    return found;
}

// The pipe is created inheritable before the child starts. If the runner let the child inherit
// every inheritable handle, the child would hold a copy of the write end.
TEST_F(WinProcessRunner, ChildInheritsNoHandleButItsOwnStandardOnes) {
    // An inheritable handle of the parent, such as another runner's pipe end.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));

    // run_child blocks for the child's 3 s sleep, so it runs on its own thread while this thread
    // polls every 20 ms, for up to 10 s, until the child shows up.
    std::thread sleeper([&] { run_child({"sleep", "3000"}); });
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (!child_of_ours_is_running() && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(child_of_ours_is_running());

    // With our write end closed, the pipe ends at once unless the child holds a copy.
    CloseHandle(write_end);
    const auto begin = Clock::now();
    char byte = 0;
    DWORD got = 0;
    // With every write handle closed, ReadFile fails at once with a broken pipe. A write end
    // inherited by the child would keep it blocked until the child exits at about 3 s, which is
    // past the 1.5 s bound.
    EXPECT_FALSE(ReadFile(read_end, &byte, 1, &got, nullptr));
    EXPECT_LT(duration<double>(Clock::now() - begin).count(), 1.5);
    CloseHandle(read_end);
    sleeper.join();
}

TEST_F(WinProcessRunner, StartReturnsThePidOfTheRunningChild) {
    const StartResult s = runner->start({utf8_path(child_program()), "sleep", "10000"}, {});
    ASSERT_TRUE(s.started) << s.error_text;
    ASSERT_GT(s.pid, 0);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                 static_cast<DWORD>(s.pid));
    ASSERT_NE(process, nullptr);
    // Still running: start() neither waits nor kills.
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Size goes in as the buffer length in characters and comes back as the count written without
    // the terminator, which the wstring below relies on.
    wchar_t image[32768];
    DWORD size = 32768;
    ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, image, &size));
    EXPECT_EQ(std::filesystem::path(std::wstring(image, size)).filename(), L"tovrin_test_child.exe");
    // start() leaves the child running, so the test ends the 10 s sleeper itself and waits, so
    // that no process is left behind.
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

}  // namespace
}  // namespace tovrin
