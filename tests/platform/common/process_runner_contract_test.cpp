// The ProcessRunner contract, asked of both backends with the same child program. What only
// one backend does (program lookup, process trees, handles) is tested beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/host.h"
#include "core/ports/process_runner.h"
#include "core/programs/hidden_process.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using ContractClock = std::chrono::steady_clock;

// Converts through u8string so a non-ASCII path comes out as UTF-8 bytes whatever the platform's
// native path encoding is; the tests compare and print these strings.
std::string contract_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The reverse of contract_utf8: it reads the bytes as UTF-8, so the accented folder name the child
// prints back becomes a path that can be compared with the real folder.
fs::path contract_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The child is looked for beside the test executable, with the .exe suffix only when the host is
// Windows, so both backends run the same child program.
std::string contract_child() {
    const char* name = platform::host() == Host::windows ? "tovrin_test_child.exe" : "tovrin_test_child";
    return contract_utf8(platform::executable_dir() / name);
}

class RunnerContract : public ::testing::Test {
protected:
    // Prepends the child's path, so each test names only the child's command and its arguments;
    // options is taken by value, so filling in the default time-out leaves the caller's copy as it
    // was.
    RunResult run(std::vector<std::string> args, RunOptions options = {}) {
        args.insert(args.begin(), contract_child());
        // A guard, so that a fault shows as a failed test rather than a hung suite.
        if (!options.timeout_seconds) options.timeout_seconds = 60;
        return runner->run(args, options);
    }

    // Each test gets a fresh runner from the platform factory, so the backend that was built is
    // the one checked.
    std::unique_ptr<ProcessRunner> runner = platform::make_process_runner();
};

TEST_F(RunnerContract, ExitCodesAndBothStreamsApart) {
    // 255 is the largest code an 8-bit POSIX exit status carries, so the three values cover zero,
    // an ordinary code and the top of the range.
    for (const int code : {0, 7, 255}) {
        const RunResult r = run({"exit", std::to_string(code)});
        ASSERT_TRUE(r.started) << r.error_text;
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, code);
    }
    const RunResult out = run({"out", "to stdout"});
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.out, "to stdout");
    EXPECT_EQ(out.err, "");
    const RunResult err = run({"err", "to stderr"});
    // The child's "err" command exits with 3, so a non-zero code must come back together with the
    // captured stderr.
    EXPECT_EQ(err.exit_code, 3);
    EXPECT_EQ(err.out, "");
    EXPECT_EQ(err.err, "to stderr");
}

TEST_F(RunnerContract, OutputIsUtf8WithInvalidBytesReplaced) {
    const struct {
        const char* hex;
        std::string text;
    } cases[] = {
        {"41FF42", "A\uFFFDB"},
        {"C3A9E697A5", "\u00E9\u65E5"},
        {"E282", "\uFFFD"},        // cut short
        {"C0AF", "\uFFFD\uFFFD"},  // over-long
        {"610A62", "a\nb"},        // no line-end translation on the way
        {"610D0A62", "a\r\nb"},
    };
    // The child writes each hex string as raw bytes, and the runner must turn each invalid,
    // cut-short or over-long sequence into U+FFFD while passing CR and LF unchanged.
    for (const auto& c : cases) EXPECT_EQ(run({"bytes", c.hex}).out, c.text) << c.hex;
}

TEST_F(RunnerContract, WithoutCaptureTheOutputIsDroppedAndTheExitCodeKept) {
    RunOptions options;
    options.capture = false;
    // Even with nothing captured, the exit code 3 of the stderr-writing command must still come
    // back.
    const RunResult r = run({"err", "lost"}, options);
    ASSERT_TRUE(r.started) << r.error_text;
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(RunnerContract, ATimeOutKillsTheChildAndOneNotReachedChangesNothing) {
    RunOptions short_wait;
    short_wait.timeout_seconds = 1.0;
    const auto begin = ContractClock::now();
    // The child asks to sleep far longer than the 1 s limit; the bounds of 0.9 s and 10 s show
    // that the wait ran to the limit and that the kill, not the sleep, ended it.
    const RunResult killed = run({"sleep", "30000"}, short_wait);
    const double seconds = std::chrono::duration<double>(ContractClock::now() - begin).count();
    EXPECT_TRUE(killed.started);
    EXPECT_TRUE(killed.timed_out);
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 10.0);
    // The same time-out taken through check_output_hidden must come out as a thrown ProcessError
    // rather than as a result.
    EXPECT_THROW(check_output_hidden(*runner, {contract_child(), "sleep", "30000"}, short_wait), ProcessError);

    RunOptions long_wait;
    long_wait.timeout_seconds = 20.0;
    const RunResult quick = run({"out", "quick"}, long_wait);
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.exit_code, 0);
    EXPECT_EQ(quick.out, "quick");
}

TEST_F(RunnerContract, AProgramThatCannotStartSaysWhy) {
    // A bare name, which needs a program lookup, and an absolute path beside the test binary are
    // both tried, through run and through start.
    const std::string absent_path = contract_utf8(platform::executable_dir() / "tovrin-no-such-program-4711");
    for (const std::string& program : {std::string("tovrin-no-such-program-4711"), absent_path}) {
        // Called on the runner directly rather than through the fixture helper, so the child's
        // path is not prepended.
        const RunResult r = runner->run({program, "x"}, {});
        EXPECT_FALSE(r.started) << program;
        EXPECT_FALSE(r.error_text.empty()) << program;
        const StartResult s = runner->start({program, "x"}, {});
        EXPECT_FALSE(s.started) << program;
        EXPECT_FALSE(s.error_text.empty()) << program;
    }
}

// With the cap at 100000 bytes, a 3000000-byte flood keeps exactly 100000 bytes per stream and
// sets the flags, output exactly at the cap is kept whole and not flagged, and 1000 bytes are kept
// as they are.
TEST_F(RunnerContract, OutputBeyondTheCapIsDroppedAndFlagged) {
    const struct {
        const char* size;
        std::size_t cap;
        std::size_t kept;
        bool truncated;
    } cases[] = {
        {"3000000", 100000, 100000, true},
        {"100000", 100000, 100000, false},
        {"1000", 100000, 1000, false},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.max_output_bytes = c.cap;
        const RunResult r = run({"flood", c.size}, options);
        EXPECT_FALSE(r.timed_out) << c.size;
        EXPECT_EQ(r.exit_code, 0) << c.size;  // the child wrote everything: nothing blocked it
        EXPECT_EQ(r.out, std::string(c.kept, 'o')) << c.size;
        EXPECT_EQ(r.err, std::string(c.kept, 'e')) << c.size;
        EXPECT_EQ(r.out_truncated, c.truncated) << c.size;
        EXPECT_EQ(r.err_truncated, c.truncated) << c.size;
    }
}

TEST_F(RunnerContract, RunsInTheGivenWorkingFolderElseInTheCallers) {
    // The folder name has accented letters, so the working folder must reach the child intact as
    // UTF-8.
    const tovrin::testing::TempDir dir(u8"cwd \u00E9t\u00E9");
    RunOptions options;
    options.cwd = contract_utf8(dir.path());
    const RunResult in_dir = run({"cwd"}, options);
    ASSERT_TRUE(in_dir.started) << in_dir.error_text;
    // fs::equivalent compares the folders themselves, so two spellings of the same folder still
    // match.
    EXPECT_TRUE(fs::equivalent(contract_path(in_dir.out), dir.path())) << in_dir.out;

    // With no cwd given, the child must report the test process's own current folder.
    const RunResult inherited = run({"cwd"});
    EXPECT_TRUE(fs::equivalent(contract_path(inherited.out), fs::current_path())) << inherited.out;
}

TEST_F(RunnerContract, StartGivesThePidWithoutWaiting) {
    // The child sleeps, so start must return before it ends, with a positive pid and empty error
    // text.
    const StartResult s = runner->start({contract_child(), "sleep", "200"}, {});
    ASSERT_TRUE(s.started) << s.error_text;
    EXPECT_GT(s.pid, 0);
    EXPECT_TRUE(s.error_text.empty());
}

TEST_F(RunnerContract, TheHiddenWindowFlagIsTakenEitherWay) {
    for (const bool hidden : {true, false}) {
        RunOptions options;
        options.hidden_window = hidden;
        const RunResult r = run({"out", "shown or not"}, options);
        ASSERT_TRUE(r.started) << hidden << " " << r.error_text;
        EXPECT_EQ(r.exit_code, 0) << hidden;
        EXPECT_EQ(r.out, "shown or not") << hidden;
        options.capture = false;
        // capture is turned off only after the run with capture, so start is asked with both
        // window settings but always without captured output.
        EXPECT_TRUE(runner->start({contract_child(), "exit", "0"}, options).started) << hidden;
    }
}

}  // namespace
}  // namespace tovrin
