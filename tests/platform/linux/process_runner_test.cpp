#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "core/programs/hidden_process.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace {

std::string child() { return (tovrin::platform::executable_dir() / "tovrin_test_child").string(); }

tovrin::RunResult run(std::vector<std::string> args, tovrin::RunOptions options = {}) {
    args.insert(args.begin(), child());
    return tovrin::platform::make_process_runner()->run(args, options);
}

using Clock = std::chrono::steady_clock;

// Gone, or a zombie nobody has reaped yet: either way it no longer runs or holds anything.
bool has_ended(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

bool ends_within(pid_t pid, std::chrono::seconds limit) {
    const auto give_up = Clock::now() + limit;
    while (!has_ended(pid)) {
        if (Clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

TEST(PosixRunner, LargeOutputOnBothPipesDoesNotDeadlock) {
    // 2 MB on each stream is far beyond a pipe buffer.
    const auto r = tovrin::platform::make_process_runner()->run(
        {"/bin/sh", "-c", "head -c 2000000 /dev/zero; head -c 2000000 /dev/zero >&2"}, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.size(), 2000000u);
    EXPECT_EQ(r.err.size(), 2000000u);
}

TEST(PosixRunner, ArgumentsArriveIntact) {
    const std::vector<std::string> args = {"two words", "say \"hi\"", "", "back\\slash\\", "it's", "$HOME",
                                           "*", "élan ✓", "a;b|c"};
    std::vector<std::string> argv = {"args"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string expected;
    for (const auto& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(run(argv).out, expected);
}

// PATH for one test, restored (or unset again) afterwards.
class PathValue {
public:
    explicit PathValue(const char* value) {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        set(value);
    }
    ~PathValue() { set(saved_ ? saved_->c_str() : nullptr); }
    PathValue(const PathValue&) = delete;
    PathValue& operator=(const PathValue&) = delete;
    void set(const char* value) {
        if (value) {
            ::setenv("PATH", value, 1);
        } else {
            ::unsetenv("PATH");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST(PosixRunner, ABareNameIsLookedForOnlyInTheAbsoluteFoldersOfPath) {
    namespace fs = std::filesystem;
    const tovrin::testing::TempDir scratch;
    const fs::path work = scratch / "work";
    const fs::path bin = scratch / "bin";
    const fs::path unusable = scratch / "noexec";
    const fs::path marker = scratch / "planted-ran";
    for (const fs::path& dir : {work / "sub", bin, unusable}) fs::create_directories(dir);
    // Planted in the working folder and below it: each leaves a marker when it runs.
    for (const fs::path& planted : {work / "tovrin-probe", work / "sub" / "tovrin-probe"}) {
        std::ofstream(planted) << "#!/bin/sh\necho \"$0\" >> '" << marker.string() << "'\n";
        fs::permissions(planted, fs::perms::owner_all);
    }
    fs::copy_file(child(), bin / "tovrin-probe");
    fs::copy_file(child(), unusable / "tovrin-probe");
    fs::permissions(unusable / "tovrin-probe", fs::perms::owner_read | fs::perms::owner_write);

    struct InWork {
        explicit InWork(const fs::path& dir) : previous(fs::current_path()) { fs::current_path(dir); }
        ~InWork() { fs::current_path(previous); }
        fs::path previous;
    } in_work_folder(work);
    auto runner = tovrin::platform::make_process_runner();
    tovrin::RunOptions in_work;
    in_work.cwd = work.string();
    {
        PathValue path("");
        for (const char* value : {"", ":", ".", "sub", "./sub", "::sub:", "work/sub"}) {
            path.set(value);
            for (const tovrin::RunOptions& options : {tovrin::RunOptions{}, in_work}) {
                const auto r = runner->run({"tovrin-probe", "out", "ran"}, options);
                EXPECT_FALSE(r.started) << "PATH=" << value;
                EXPECT_EQ(r.error_text, std::strerror(ENOENT)) << "PATH=" << value;
                EXPECT_FALSE(runner->start({"tovrin-probe", "out", "ran"}, options).started) << "PATH=" << value;
            }
        }
        // An absolute folder is searched whatever comes before it; a file there that may not
        // be run is passed over, and alone it is refused for what it is.
        const std::string with_bin = ":sub:" + unusable.string() + ":" + bin.string();
        path.set(with_bin.c_str());
        const auto found = runner->run({"tovrin-probe", "out", "ran"}, in_work);
        ASSERT_TRUE(found.started) << found.error_text;
        EXPECT_EQ(found.out, "ran");
        const auto started = runner->start({"tovrin-probe", "exit", "0"}, {});
        EXPECT_TRUE(started.started) << started.error_text;
        path.set(unusable.string().c_str());
        EXPECT_EQ(runner->run({"tovrin-probe", "out", "ran"}, {}).error_text, std::strerror(EACCES));
        // A name with a slash is a path, taken as given: the planted programs do leave a marker.
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_EQ(runner->run({"./tovrin-probe"}, {}).exit_code, 0);
        EXPECT_TRUE(fs::exists(marker));
        fs::remove(marker);
    }
    {
        // Without PATH the usual system folders are searched, still not the working folder.
        PathValue path(nullptr);
        const auto r = runner->run({"sh", "-c", "exit 3"}, in_work);
        EXPECT_EQ(r.exit_code, 3) << r.error_text;
        EXPECT_FALSE(runner->run({"tovrin-probe"}, in_work).started);
    }
    EXPECT_FALSE(fs::exists(marker));
}

// A system program is taken from the system's folders even when PATH names, first, a folder
// holding one of the same name.
TEST(PosixRunner, ASystemProgramIsNeverTakenFromAFolderPathPutsFirst) {
    namespace fs = std::filesystem;
    const tovrin::testing::TempDir scratch;
    const fs::path marker = scratch / "planted-ran";
    for (const char* name : {"sh", "env"}) {
        const fs::path planted = scratch / name;
        std::ofstream(planted) << "#!/bin/sh\necho planted >> '" << marker.string() << "'\n";
        fs::permissions(planted, fs::perms::owner_all);
    }
    const char* old = std::getenv("PATH");
    PathValue path((scratch.path().string() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
    auto runner = tovrin::platform::make_process_runner();
    EXPECT_EQ(runner->run({"sh", "-c", "exit 4"}, {}).exit_code, 4);
    const auto env = runner->run({"env"}, {});
    EXPECT_EQ(env.exit_code, 0);
    EXPECT_NE(env.out.find("PATH="), std::string::npos);  // the real env lists the environment
    EXPECT_TRUE(runner->start({"sh", "-c", "exit 0"}, {}).started);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(PosixRunner, ChildThatLeavesAProgramHoldingItsOutputReturnsWhenItEnds) {
    // The grandchild keeps stdout and stderr open for 1.5 s and then writes 1 MiB on each.
    for (const std::optional<double> timeout : {std::optional<double>{}, std::optional<double>{30.0}}) {
        tovrin::RunOptions options;
        options.timeout_seconds = timeout;
        const auto begin = Clock::now();
        const auto r = run({"spawn", "1500", "5"}, options);
        const auto took = Clock::now() - begin;
        EXPECT_LT(took, std::chrono::milliseconds(800));
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 5);
        ASSERT_FALSE(r.out.empty());
        const pid_t grandchild = std::stoi(r.out);
        // Left running on purpose, and its late writes find no reader rather than a full pipe.
        EXPECT_FALSE(has_ended(grandchild));
        EXPECT_TRUE(ends_within(grandchild, std::chrono::seconds(10)));
    }
    EXPECT_EQ(run({"out", "still fine"}).out, "still fine");
}

TEST(PosixRunner, TimeoutKillsTheGrandchildOfAChildStillRunning) {
    tovrin::RunOptions options;
    options.timeout_seconds = 0.5;
    const auto r = run({"spawn", "30000", "0", "30000"}, options);
    EXPECT_TRUE(r.timed_out);
    ASSERT_FALSE(r.out.empty());
    EXPECT_TRUE(ends_within(std::stoi(r.out), std::chrono::seconds(5)));
}
