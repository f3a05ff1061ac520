// The Windows process source: the system's process table, tasklist when it fails (a fake
// built by the tests, handed over by full path) with GetProcessTimes, and suspend, resume and
// stop of a child the test starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>
#include <thread>

#include "fakes/scripted_runner.h"
#include "platform/platform.h"
#include "platform/windows/process_source_win.h"
#include "platform/windows/win_test_support.h"

namespace tovrin::platform {
namespace {

struct EnvVar {
    EnvVar(const char* name, const std::string& value) : name_(name) { _putenv_s(name, value.c_str()); }
    ~EnvVar() { _putenv_s(name_, ""); }
    const char* name_;
};

// table: the process table as the source would read it; by default one that fails, so the
// fake tasklist answers.
WindowsProcessSource fake_tasklist_source(WindowsProcessSource::TableReader table = [] {
    return std::optional<std::vector<ProcessEntry>>();
}) {
    return WindowsProcessSource(make_process_runner(), test::utf8_path(test::test_program_dir() / L"tovrin_fake_tasklist.exe"),
                                std::move(table));
}

TEST(WindowsProcesses, ListsTheFakeTasklistWithProcessorTimes) {
    WindowsProcessSource source = fake_tasklist_source();
    const EnvVar pid("TOVRIN_FAKE_TASKLIST_PID", std::to_string(GetCurrentProcessId()));
    // Some processor time of our own to be seen.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    volatile unsigned long spin = 0;
    while (std::chrono::steady_clock::now() < end) spin = spin + 1;

    const auto listing = source.list_processes();
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->entries.size(), 4u);
    EXPECT_EQ(listing->entries[0].name, "System Idle Process");
    EXPECT_EQ(listing->entries[1].ram_bytes, 9876 * 1024.0);  // a byte of another code page among the digits
    EXPECT_EQ(listing->entries[2].name, "a,b.exe");
    EXPECT_EQ(listing->entries[2].ram_bytes, 12345 * 1024.0);
    const auto& self = listing->entries[3];
    EXPECT_EQ(self.pid, static_cast<long long>(GetCurrentProcessId()));
    ASSERT_TRUE(self.cpu_seconds);
    EXPECT_GT(*self.cpu_seconds, 0.05);
    EXPECT_NE(self.start_mark, 0u);
    EXPECT_FALSE(listing->entries[0].cpu_seconds);  // PID 0 cannot be opened
    EXPECT_GE(listing->cpu_count, 1);
    EXPECT_GT(listing->wall_seconds, 0);
}

// An empty table counts as a failed one; a table that reads is used and tasklist not asked.
TEST(WindowsProcesses, TheTableComesFirstAndTasklistStandsInForAnEmptyOne) {
    const EnvVar pid("TOVRIN_FAKE_TASKLIST_PID", std::to_string(GetCurrentProcessId()));
    WindowsProcessSource empty = fake_tasklist_source([] { return std::optional(std::vector<ProcessEntry>{}); });
    const auto from_tasklist = empty.list_processes();
    ASSERT_TRUE(from_tasklist);
    EXPECT_EQ(from_tasklist->entries.size(), 4u);

    WindowsProcessSource read = fake_tasklist_source([] {
        ProcessEntry only;
        only.name = "only.exe";
        only.pid = 77;
        return std::optional(std::vector<ProcessEntry>{only});
    });
    const auto from_table = read.list_processes();
    ASSERT_TRUE(from_table);
    ASSERT_EQ(from_table->entries.size(), 1u);
    EXPECT_EQ(from_table->entries[0].name, "only.exe");
    EXPECT_GE(from_table->cpu_count, 1);
    EXPECT_GT(from_table->wall_seconds, 0);
}

TEST(WindowsProcesses, AFailingTasklistGivesNoListing) {
    WindowsProcessSource source = fake_tasklist_source();
    const EnvVar code("TOVRIN_FAKE_TASKLIST_EXIT", "1");
    EXPECT_FALSE(source.list_processes());
}

struct Child {
    Child() {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring line = L"\"" + test::child_program().wstring() + L"\" sleep 30000";
        ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                            &info);
    }
    ~Child() {
        if (!ok) return;
        TerminateProcess(info.hProcess, 9);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // A suspended thread has a suspend count of at least one: SuspendThread returns it.
    DWORD suspend_count() {
        const DWORD previous = SuspendThread(info.hThread);
        ResumeThread(info.hThread);
        return previous;
    }
    BOOL ok = FALSE;
    PROCESS_INFORMATION info{};
};

TEST(WindowsProcesses, SuspendAndResumeAChild) {
    WindowsProcessSource source(make_process_runner());
    Child child;
    ASSERT_TRUE(child.ok);
    const long long pid = child.info.dwProcessId;
    EXPECT_EQ(child.suspend_count(), 0u);
    ASSERT_TRUE(source.suspend_process(pid).ok);
    EXPECT_EQ(child.suspend_count(), 1u);
    ASSERT_TRUE(source.resume_process(pid).ok);
    EXPECT_EQ(child.suspend_count(), 0u);
    const auto times = process_times(pid);
    ASSERT_TRUE(times);
    EXPECT_NE(times->created, 0u);

    TerminateProcess(child.info.hProcess, 9);
    WaitForSingleObject(child.info.hProcess, 5000);
    CloseHandle(child.info.hThread);
    CloseHandle(child.info.hProcess);
    child.ok = FALSE;
    // The system lets go of the process object a moment after its last handle is closed.
    for (int i = 0; i < 300 && process_times(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gone between the listing and the action: the open is refused, a warning and no crash.
    const auto gone = source.suspend_process(pid);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.message_key, "windows_open_denied");
    EXPECT_FALSE(process_times(pid));
}

// A taskkill that hangs is killed at its own time-out; the stop is then refused with a text
// of the page's language instead of waiting for ever.
TEST(WindowsProcesses, StopIsBoundedAndATimeOutIsRefused) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    runner->on({"taskkill", "/PID", "4321", "/F"}, testing::timed_out());
    WindowsProcessSource source(runner);
    const auto stopped = source.stop_process(4321);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.message_key, "windows_stop_timed_out");
    ASSERT_EQ(runner->calls().size(), 1u);
    ASSERT_TRUE(runner->calls()[0].options.timeout_seconds);
    EXPECT_GT(*runner->calls()[0].options.timeout_seconds, 0);
}

// With the Windows folder known, the stop and the folder's display name their programs in
// full, so a taskkill or explorer in the working folder or on PATH is never the one started.
TEST(WindowsProcesses, TaskkillAndExplorerAreStartedByTheirFullPaths) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    runner->on({"C:\\Windows\\System32\\taskkill.exe", "/PID", "4321", "/F"}, testing::exited(0));
    WindowsProcessSource source(runner, "tasklist", WindowsProcessSource::default_table(), "C:\\Windows");
    EXPECT_TRUE(source.stop_process(4321).ok);
    source.open_folder("C:\\Apps\\a.exe");
    ASSERT_EQ(runner->calls().size(), 2u);
    EXPECT_EQ(runner->calls()[1].argv,
              (std::vector<std::string>{"C:\\Windows\\explorer.exe", "/select,", "C:\\Apps\\a.exe"}));
}

}  // namespace
}  // namespace tovrin::platform
