#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"
#include "platform/linux/temperatures_linux.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using R = TemperatureReading;
using testing::exited;
using testing::ScriptedRunner;

const fs::path FIXTURES = fs::path(TOVRIN_FIXTURES_DIR);

TEST(SysfsTemperatures, HwmonChipsWithLabelsKindsAndBadFiles) {
    // A copy, so the test can add what a source tree cannot hold: a sensor file that is a
    // folder and one nobody may read.
    testing::TempDir dir;
    fs::copy(FIXTURES / "linux_sensors", dir.path(), fs::copy_options::recursive);
    const fs::path k10 = dir.path() / "sys/class/hwmon/hwmon1";
    fs::create_directory(k10 / "temp5_input");
    std::ofstream(k10 / "temp6_input") << "45000\n";
    fs::permissions(k10 / "temp6_input", fs::perms::none);

    auto readings = platform::read_sysfs_temperatures(dir.path());
    // Root reads a file whatever its permissions say.
    std::erase(readings, R{"CPU", "k10temp temp6", "45 °C"});
    EXPECT_EQ(readings, (std::vector<R>{
                            {"CPU", "coretemp Package id 0", "52 °C"},
                            {"CPU", "coretemp Core 0", "48 °C"},
                            {"CPU", "coretemp Core 8", "47 °C"},
                            {"CPU", "k10temp Tctl", "61 °C"},
                            {"Disque", "nvme Composite", "39 °C"},
                            {"Sonde", "acpitz temp1", "28 °C"},
                        }));
}

TEST(SysfsTemperatures, ThermalZonesOnlyWithoutHwmon) {
    EXPECT_EQ(platform::read_sysfs_temperatures(FIXTURES / "linux_thermal_only"),
              (std::vector<R>{{"Sonde", "acpitz", "28 °C"}}));
    testing::TempDir empty;
    EXPECT_TRUE(platform::read_sysfs_temperatures(empty.path()).empty());
}

TEST(SysfsTemperatures, ChipKinds) {
    for (const char* chip : {"coretemp", "k10temp", "zenpower"}) EXPECT_EQ(platform::hwmon_kind(chip), "CPU");
    for (const char* chip : {"amdgpu", "nouveau", "i915"}) EXPECT_EQ(platform::hwmon_kind(chip), "GPU");
    for (const char* chip : {"nvme", "drivetemp"}) EXPECT_EQ(platform::hwmon_kind(chip), "Disque");
    for (const char* chip : {"acpitz", "nct6798", "iwlwifi_1"}) EXPECT_EQ(platform::hwmon_kind(chip), "Sonde");
}

TEST(SysfsTemperatures, NvidiaSmiJoinsTheKernelSensors) {
    auto runner = std::make_shared<ScriptedRunner>();
    runner->on({platform::NVIDIA_SMI, "--query-gpu=name,temperature.gpu", "--format=csv,noheader,nounits"},
               exited(0, "NVIDIA GeForce RTX 3070, 48\n"));
    const auto readings = platform::collect_linux_temperatures(FIXTURES / "linux_thermal_only", *runner);
    EXPECT_EQ(readings.size(), 2u);
    EXPECT_NE(std::find(readings.begin(), readings.end(), R{"GPU", "NVIDIA GeForce RTX 3070", "48 °C"}),
              readings.end());
}

TEST(SysfsTemperatures, ThisMachine) {
    // Whatever the machine has: only plausible whole-degree values, and never a throw.
    const auto runner = platform::make_process_runner();
    const auto readings = platform::collect_hardware_temperatures(*runner);
    for (const R& r : readings) {
        EXPECT_TRUE(r.kind == "CPU" || r.kind == "GPU" || r.kind == "Disque" || r.kind == "Sonde") << r.kind;
        const double value = std::stod(r.value_text);
        EXPECT_GT(value, 0);
        EXPECT_LT(value, 126);
        std::cout << "[machine] " << r.kind << " — " << r.name << ": " << r.value_text << "\n";
    }
}

TEST(GpuLoadLinux, BusiestCardAndNvidiaSmi) {
    auto runner = std::make_shared<ScriptedRunner>();
    platform::LinuxGpuLoadSource cards(FIXTURES / "linux_gpu", runner);
    EXPECT_EQ(cards.gpu_load_percent(), 64);  // connectors and render nodes are not cards
    EXPECT_EQ(cards.gpu_load_percent(), 64);
    // nvidia-smi missing: asked once, not at every reading.
    EXPECT_EQ(runner->calls().size(), 1u);

    auto nvidia = std::make_shared<ScriptedRunner>();
    nvidia->on({platform::NVIDIA_SMI, "--query-gpu=utilization.gpu", "--format=csv,noheader,nounits"}, exited(0, "91\n"));
    platform::LinuxGpuLoadSource with_nvidia(FIXTURES / "linux_gpu_none", nvidia);
    EXPECT_EQ(with_nvidia.gpu_load_percent(), 91);

    platform::LinuxGpuLoadSource nothing(FIXTURES / "linux_gpu_none", std::make_shared<ScriptedRunner>());
    EXPECT_EQ(nothing.gpu_load_percent(), std::nullopt);
}

}  // namespace
}  // namespace tovrin
