/*
 * Turns three kinds of GPU report into one load percent or none: "GPU Engine" counter instances
 * summed per engine type, nvidia-smi output lines, and a DRM busy-percent file.
 */
#include "core/monitoring/gpu_load.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/text/strings.h"

namespace tovrin {

std::optional<double> busiest_engine_load(const std::vector<std::pair<std::string, double>>& instances) {
    std::map<std::string, double> per_type;
    for (const auto& [name, value] : instances) {
        const std::size_t at = name.find("engtype_");
        if (at == std::string::npos || !std::isfinite(value)) continue;
        // The type is whatever follows "engtype_", for example "3D". Two 3D instances at 30 and 45
        // sum to 75, and a negative value counts as 0.
        per_type[name.substr(at + 8)] += std::max(0.0, value);
    }
    if (per_type.empty()) return std::nullopt;
    double busiest = 0;
    for (const auto& [type, sum] : per_type) busiest = std::max(busiest, sum);
    // A 3D sum of 75 beside a Copy sum of 10 gives 75; a sum of 130 gives 100.
    return std::min(busiest, 100.0);
}

std::optional<double> parse_busy_percent(std::string_view content) {
    const std::string text = trim(content);
    // Only one to three digits pass, so signs, decimals and "100%" are rejected before stoi sees
    // them.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int value = std::stoi(text);
    if (value > 100) return std::nullopt;
    return value;
}

std::optional<double> parse_nvidia_smi_utilization(std::string_view output) {
    std::optional<double> best;
    for (const std::string_view line : split_lines(output))
        if (const auto v = parse_busy_percent(line)) best = best ? std::max(*best, *v) : *v;
    return best;
}

}  // namespace tovrin
