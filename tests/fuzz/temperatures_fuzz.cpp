// Any bytes as the answer of a temperature source (monitor JSON, nvidia-smi, disk counters,
// a kernel sensor file, a GPU load): the readers never crash or throw, and every reading they
// accept is a plausible temperature with its " °C".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/monitoring/gpu_load.h"
#include "core/sysinfo/temperatures.h"
#include "core/text/case_fold.h"

namespace {

void check(const std::vector<tovrin::TemperatureReading>& readings) {
    for (const auto& r : readings) {
        if (r.value_text.size() < 4 || r.value_text.substr(r.value_text.size() - 4) != " °C") std::abort();
        const double value = std::strtod(r.value_text.c_str(), nullptr);
        if (!(value > 0 && value <= 125)) std::abort();
    }
    if (tovrin::dedupe_readings(readings).size() > readings.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(tovrin::parse_monitor_json(text));
    check(tovrin::parse_nvidia_smi_temperatures(text));
    check(tovrin::parse_reliability_counters(text));
    if (const auto c = tovrin::parse_millidegrees(text); c && (*c < -1e6 || *c > 1e6)) std::abort();
    if (const auto v = tovrin::parse_nvidia_smi_utilization(text); v && (*v < 0 || *v > 100)) std::abort();
    if (const auto v = tovrin::parse_busy_percent(text); v && (*v < 0 || *v > 100)) std::abort();
    (void)tovrin::case_fold(text);
    return 0;
}
