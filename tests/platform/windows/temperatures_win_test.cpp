/*
 * Runs the hardware temperature collector against fake powershell and nvidia-smi programs, which
 * answer from files written into a temporary working folder. It also checks the PDH GPU-load
 * source on a counter that cannot be opened and on the real one. In SetUp, FakeTools copies the
 * fake tool under both program names and moves into that folder; TearDown restores the previous
 * working folder. Answers must be written before the collector runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/sysinfo/temperatures.h"
#include "platform/platform.h"
#include "platform/windows/gpu_load_win.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using R = TemperatureReading;

// The fakes lie in the working folder and answer from it; the runner reaches them by full path.
class FakeTools : public ::testing::Test {
protected:
    // The previous working folder is saved before SetUp changes it, so TearDown can restore it.
    void SetUp() override {
        previous_ = fs::current_path();
        for (const wchar_t* name : {L"powershell.exe", L"nvidia-smi.exe"})
            fs::copy_file(test::test_program_dir() / L"tovrin_fake_tool.exe", dir_.path() / name);
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(previous_); }
    void answer(const std::string& file, const std::string& text) {
        std::ofstream(dir_.path() / file, std::ios::binary) << text;
    }

    testing::TempDir dir_;
    fs::path previous_;
    // Initialised after dir_ because members are built in declaration order, so dir_.path() is
    // already valid here.
    test::FakeProgramsRunner runner_{dir_.path(), {"powershell", "nvidia-smi"}, /*by_file_name=*/true};
};

TEST_F(FakeTools, ThreeSourcesThroughTheirPrograms) {
    // Two readings of the same sensor behind a UTF-8 BOM; they give a single CPU row, shown in
    // whole degrees.
    answer("powershell.monitor.out",
           "\xEF\xBB\xBF[{\"Name\":\"CPU Package\",\"Parent\":\"/amdcpu/0\",\"Value\":52.5},"
           "{\"Name\":\"CPU Package\",\"Parent\":\"/amdcpu/0\",\"Value\":52.4}]\r\n");
    // A GPU that reports [N/A] gives no row.
    answer("nvidia-smi.out.out", "NVIDIA GeForce RTX 3070, 48\r\nNVIDIA GeForce GTX 1060, [N/A]\r\n");
    answer("powershell.disk.out", "{\"Name\":\"Samsung SSD 980\",\"Temperature\":38}\r\n");
    auto readings = platform::collect_hardware_temperatures(runner_);
    // Sorted by name, so the comparison does not depend on the order in which the sources answer.
    std::sort(readings.begin(), readings.end(), [](const R& a, const R& b) { return a.name < b.name; });
    EXPECT_EQ(readings, (std::vector<R>{{"CPU", "CPU Package", "52 °C"},
                                        {"GPU", "NVIDIA GeForce RTX 3070", "48 °C"},
                                        {"Disque", "Samsung SSD 980", "38 °C"}}));
}

// Each source fails in its own way: JSON null, a nonzero exit code despite valid output, and an
// error line instead of JSON. None of them yields a reading.
TEST_F(FakeTools, BrokenAnswersGiveNothing) {
    answer("powershell.monitor.out", "null");
    answer("nvidia-smi.out.out", "NVIDIA GeForce RTX 3070, 48\r\n");
    answer("nvidia-smi.out.code", "6");
    answer("powershell.disk.out", "Get-PhysicalDisk : Access is denied.");
    EXPECT_TRUE(platform::collect_hardware_temperatures(runner_).empty());
}

TEST(PdhGpuLoad, ACounterThatCannotBeOpenedIsNotMeasured) {
    platform::PdhGpuLoadSource missing(L"\\No Such Object(*)\\No Such Counter");
    // The second call checks that a counter which failed to open keeps giving nullopt.
    EXPECT_EQ(missing.gpu_load_percent(), std::nullopt);
    EXPECT_EQ(missing.gpu_load_percent(), std::nullopt);
    // The real counter may or may not exist under Wine; a value, when there is one, is a percent.
    platform::PdhGpuLoadSource real;
    // Two reads on the real counter; any value given must lie between 0 and 100.
    for (int i = 0; i < 2; ++i)
        if (const auto v = real.gpu_load_percent()) EXPECT_TRUE(*v >= 0 && *v <= 100) << *v;
}

}  // namespace
}  // namespace tovrin
