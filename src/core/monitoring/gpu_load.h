#pragma once
// Reading the GPU load out of what the system reports.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrin {

// Instances of the "GPU Engine" counter ("pid_4_luid_0x0_0x1_phys_0_eng_0_engtype_3D" and
// their values): per engine type the instances summed, then the busiest type, clamped to
// 0..100. None without any instance that names its engine type.
std::optional<double> busiest_engine_load(const std::vector<std::pair<std::string, double>>& instances);

// nvidia-smi --query-gpu=utilization.gpu --format=csv,noheader,nounits: one whole percent a
// line; the highest valid one, none when no line is valid.
std::optional<double> parse_nvidia_smi_utilization(std::string_view output);

// The content of a DRM card's gpu_busy_percent: a whole number 0..100, else none.
std::optional<double> parse_busy_percent(std::string_view content);

}  // namespace tovrin
