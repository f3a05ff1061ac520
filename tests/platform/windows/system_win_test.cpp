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
    // A second call is refused by the system and must stay harmless.
    platform::make_process_dpi_aware();
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(WinSystem, ExecutableDirIsTheTestProgramsFolderWhateverTheWorkingDirectory) {
    test::ScratchDir elsewhere(L"cwd");
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    const std::filesystem::path dir = platform::executable_dir();
    std::filesystem::current_path(saved);

    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_TRUE(std::filesystem::exists(dir / L"tovrin_windows_tests.exe")) << dir;
}

TEST(WinSystem, OpenUrlReportsWhatTheShellRefuses) {
    const auto missing = std::filesystem::temp_directory_path() / L"tovrin no such file.tovrin-none";
    EXPECT_FALSE(platform::open_url(test::utf8_path(missing)));
}

}  // namespace
}  // namespace tovrin
