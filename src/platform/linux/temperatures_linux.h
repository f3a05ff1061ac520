#pragma once
// Temperatures and GPU load from the kernel's own sensors, read under a root folder so tests
// can point them at a fixture tree.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/gpu_load.h"
#include "core/ports/process_runner.h"
#include "core/sysinfo/temperature_reading.h"

namespace tovrin::platform {

// The kind of a hwmon chip's sensors by the chip's driver name.
std::string hwmon_kind(std::string_view chip);

// Every temp*_input of every hwmon chip (named "<chip> <temp*_label>", or "<chip> tempN"
// without a label); the thermal zones only when hwmon gives nothing. Unreadable or
// implausible values are skipped.
std::vector<TemperatureReading> read_sysfs_temperatures(const std::filesystem::path& root);

// NVIDIA's tool where the driver packages install it; started by this path, never looked for.
inline constexpr const char* NVIDIA_SMI = "/usr/bin/nvidia-smi";

// The Linux collection: the kernel's sensors and nvidia-smi at once, up to about 8 s.
std::vector<TemperatureReading> collect_linux_temperatures(const std::filesystem::path& root, ProcessRunner& runner);

// The busiest of the DRM cards' gpu_busy_percent and nvidia-smi's utilization.gpu.
class LinuxGpuLoadSource final : public GpuLoadSource {
public:
    LinuxGpuLoadSource(std::filesystem::path root, std::shared_ptr<ProcessRunner> runner);
    std::optional<double> gpu_load_percent() override;

private:
    std::filesystem::path root_;
    std::shared_ptr<ProcessRunner> runner_;
    std::mutex mutex_;
    bool nvidia_missing_ = false;  // nvidia-smi could not be started once: not asked again
};

}  // namespace tovrin::platform
