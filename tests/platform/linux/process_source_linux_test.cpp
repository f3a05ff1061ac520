// The /proc process reader on a fixture tree and on this machine, and the signals it sends.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/processes/process_cpu.h"
#include "fakes/scripted_runner.h"
#include "platform/linux/process_source_linux.h"
#include "platform/platform.h"

// Declared for posix_spawn below, so each spawned child gets this test's own environment.
extern char** environ;

namespace tovrin::platform {
namespace {

using testing::exited;

const std::filesystem::path FIXTURE = std::filesystem::path(TOVRIN_FIXTURES_DIR) / "linux_processes";

// With page_size 4096, the fixture's 2560 resident pages for PID 42 come out as 10485760 bytes;
// self_pid 43 is what makes refuses(43) true below.
LinuxProcessOptions fixture_options() { return {.clock_ticks = 100, .page_size = 4096, .cpu_count = 2, .self_pid = 43}; }

TEST(LinuxProcesses, OnePassOverTheFixtureGivesTheUsableProcesses) {
    LinuxProcessSource source(FIXTURE, nullptr, fixture_options());
    const auto listing = source.list_processes();
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->wall_seconds, 1000.5);
    EXPECT_EQ(listing->cpu_count, 2);
    std::map<long long, ProcessEntry> by_pid;
    for (const auto& e : listing->entries) by_pid[e.pid] = e;
    ASSERT_EQ(by_pid.size(), 4u);  // 44 is cut short, 45 has no stat, 46 has ended, self is no PID
    EXPECT_EQ(by_pid[42].name, "my (app) x");
    EXPECT_EQ(by_pid[42].ram_bytes, 2560.0 * 4096);
    EXPECT_EQ(by_pid[42].cpu_seconds, 3.0);
    EXPECT_EQ(by_pid[42].start_mark, 50000u);
    EXPECT_EQ(by_pid[43].name, "gnome-shell-calendar-server");  // the kernel keeps 15 characters
    EXPECT_EQ(by_pid[2].ram_bytes, 0.0);
}

TEST(LinuxProcesses, DetailsFromProcAndThePackageThatOwnsTheProgram) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    LinuxProcessSource source(FIXTURE, runner, fixture_options());
    // Runtime is measured from the start to the fixture's uptime: 1000.5 − 500 = 500.5 s, which
    // shows as 8 whole minutes with the seconds dropped.
    const ProcessDetails d = source.process_details(42);
    EXPECT_EQ(d.pid, 42);
    EXPECT_EQ(d.name, "my (app) x");
    EXPECT_EQ(d.threads, 4);
    EXPECT_EQ(d.runtime, "0d 0h 8m");  // 1000.5 s up, started at 500 s
    EXPECT_EQ(d.signature, "-");
    EXPECT_FALSE(d.path);  // the fixture has no exe link
    EXPECT_TRUE(source.process_details(999).empty());
    EXPECT_TRUE(source.process_details(44).empty());

    // The failed query for /usr/bin/sleep is followed by one for /bin/sleep, and the diversion
    // line is passed over for the line naming a package.
    runner->on({"dpkg-query", "-S", "/usr/bin/sleep"}, exited(1, "", "dpkg-query: no path found"));
    runner->on({"dpkg-query", "-S", "/bin/sleep"}, exited(0, "diversion by x from: /bin/sleep\ncoreutils: /bin/sleep\n"));
    EXPECT_EQ(source.package_owner("/usr/bin/sleep"), "coreutils");
    // Several packages on one line give the first, without its ":amd64" qualifier.
    runner->on({"dpkg-query", "-S", "/opt/x"}, exited(0, "libfoo:amd64, libbar: /opt/x\n"));
    EXPECT_EQ(source.package_owner("/opt/x"), "libfoo");
    runner->on({"dpkg-query", "-S", "/opt/y"}, exited(0, "pkg: /opt/y/z\n"));  // another file
    EXPECT_FALSE(source.package_owner("/opt/y"));
    // A relative path gives no owner, and no query is scripted for it.
    EXPECT_FALSE(source.package_owner("relative/path"));
}

TEST(LinuxProcesses, InitKernelThreadsAndThisProgramAreRefused) {
    LinuxProcessSource source(FIXTURE, nullptr, fixture_options());
    EXPECT_TRUE(source.refuses(1));
    EXPECT_TRUE(source.refuses(2));   // kernel thread flag
    EXPECT_TRUE(source.refuses(43));  // "this program" in the options
    EXPECT_FALSE(source.refuses(42));
    EXPECT_FALSE(source.refuses(999));  // gone: the action itself says so
}

std::string child() { return (executable_dir() / "tovrin_test_child").string(); }

// Returns 0 when posix_spawn fails, which the callers' ASSERT_GT catches; argv[0] is used as a
// path, with no PATH search.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// '?' when the stat file cannot be read or parsed, so a vanished child never counts as stopped.
char state_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto stat = parse_proc_stat(line);
    return stat ? stat->state : '?';
}

// Polls up to 200 times at 10 ms, about 2 s, until the 'T' state matches the wanted one.
bool wait_for_state(pid_t pid, bool stopped) {
    for (int i = 0; i < 200; ++i) {
        if ((state_of(pid) == 'T') == stopped) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(LinuxProcessesMachine, ABusyChildShowsAboutOneProcessorsShare) {
    LinuxProcessSource source;
    const pid_t pid = spawn({child(), "busy", "2500"});
    ASSERT_GT(pid, 0);
    // The scheduler's own count of the child's run time, another source than /proc/PID/stat.
    auto run_seconds = [pid] {
        std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
        double ns = 0;
        in >> ns;
        return ns / 1e9;
    };
    // The first update only gives a baseline; loads come from the second listing, 1.5 s later.
    ProcessCpuTracker tracker(1.0);  // a shorter interval than the sampler's, to keep the test short
    const double run_before = run_seconds();
    auto first = source.list_processes();
    ASSERT_TRUE(first);
    EXPECT_GT(first->entries.size(), 1u);
    tracker.update(*first);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double run_after = run_seconds();
    auto second = source.list_processes();
    ASSERT_TRUE(second);
    const auto loads = tracker.update(*second);
    double load = -1;
    for (std::size_t i = 0; i < second->entries.size(); ++i)
        if (second->entries[i].pid == pid) load = loads[i].value_or(-1);
    // One processor's share in per cent: on 8 processors, 12.5.
    const double share = 100.0 / second->cpu_count;
    // The scheduler's run time over the same wall interval, per processor: 1.5 s run in 1.5 s on 8
    // processors gives 12.5.
    const double expected = (run_after - run_before) / (second->wall_seconds - first->wall_seconds) / second->cpu_count * 100;
    // The machine is shared: the child gets what the scheduler gives it, at most one processor.
    EXPECT_GT(load, share * 0.2);
    EXPECT_LE(load, share * 1.1);
    EXPECT_NEAR(load, expected, share * 0.15);
    // Killed and reaped here so no zombie of the child outlives the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    const ProcessDetails self = source.process_details(getpid());
    EXPECT_EQ(self.path, (executable_dir() / "tovrin_linux_tests").string());
    EXPECT_GE(self.threads.value_or(0), 1);
    EXPECT_TRUE(source.refuses(getpid()));
}

TEST(LinuxProcessesMachine, SuspendResumeAndStopAChild) {
    LinuxProcessSource source;
    const pid_t pid = spawn({child(), "sleep", "30000"});
    ASSERT_GT(pid, 0);
    // Each step waits for /proc to show the new state before the next signal, so a resume never
    // races a suspend still in flight.
    ASSERT_TRUE(source.suspend_process(pid).ok);
    EXPECT_TRUE(wait_for_state(pid, true));
    ASSERT_TRUE(source.resume_process(pid).ok);
    EXPECT_TRUE(wait_for_state(pid, false));
    ASSERT_TRUE(source.stop_process(pid).ok);
    int status = 0;
    // Reaping the child frees its PID, so the second stop below meets a process that no longer
    // exists.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // Gone now: a denial with the system's words, not a crash.
    const auto gone = source.stop_process(pid);
    EXPECT_FALSE(gone.ok);
    EXPECT_FALSE(gone.error_text.empty());
    EXPECT_TRUE(source.process_details(pid).empty());
}

}  // namespace
}  // namespace tovrin::platform
