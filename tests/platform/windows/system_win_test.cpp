/*
 * Checks three process-level helpers on the real system: that DPI awareness becomes per-monitor,
 * that the executable's folder is found whatever the working directory, and that open_url reports
 * whether the shell accepted a target.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "win_test_support.h"

namespace tovrin {
namespace {

TEST(WinSystem, DpiAwarenessBecomesPerMonitor) {
    platform::make_process_dpi_aware();
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(WinSystem, ExecutableDirIsTheTestProgramsFolderWhateverTheWorkingDirectory) {
    tovrin::testing::TempDir elsewhere(L"cwd");
    const auto saved = std::filesystem::current_path();
    // The working directory is moved to a temporary folder and then restored before any
    // expectation, so a failing check leaves it as it was.
    std::filesystem::current_path(elsewhere.path());
    const std::filesystem::path dir = platform::executable_dir();
    std::filesystem::current_path(saved);

    EXPECT_TRUE(dir.is_absolute()) << dir;
    // The folder must be absolute and contain the test program itself.
    EXPECT_TRUE(std::filesystem::exists(dir / L"tovrin_windows_tests.exe")) << dir;
}

TEST(WinSystem, OpenUrlReportsWhetherTheShellTookTheTarget) {
    // A program that ends at once stands in for a browser; the folder name checks the text
    // reaches the shell intact.
    tovrin::testing::TempDir dir(L"open \u00E9t\u00E9 \u65E5\u672C");
    const auto target = dir.path() / L"tovrin_test_child.exe";
    // The child program is copied into a folder whose name holds accented and CJK characters.
    std::filesystem::copy_file(test::child_program(), target);
    EXPECT_TRUE(platform::open_url(test::utf8_path(target)));
    // A target that does not exist makes open_url return false.
    EXPECT_FALSE(platform::open_url(test::utf8_path(dir.path() / L"no such file.tovrin-none")));
}

}  // namespace
}  // namespace tovrin
