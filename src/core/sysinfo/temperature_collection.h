#pragma once
// The System page's hardware temperatures: several sources asked at once, within one window.
#include <functional>
#include <vector>

#include "core/ports/process_runner.h"
#include "core/sysinfo/temperature_reading.h"

namespace tovrin {

// One source of readings; a throw ends it with nothing.
using TemperatureSource = std::function<std::vector<TemperatureReading>()>;
// Seconds on a monotonic clock.
using MonotonicClock = std::function<double()>;

// Runs every source at once, each on a thread of its own, and returns after all have ended:
// the lists of the sources that ended within COLLECT_WINDOW_S, in the order they ended,
// duplicates removed.
std::vector<TemperatureReading> collect_from_sources(const std::vector<TemperatureSource>& sources,
                                                     const MonotonicClock& now);

// The three sources of Windows through runner: the monitors' WMI sensors, nvidia-smi and the
// storage reliability counters, each started by its full path under the Windows folder
// system_root (bare names only where it is not known).
std::vector<TemperatureSource> windows_temperature_sources(ProcessRunner& runner, const std::string& system_root);
// nvidia-smi's temperature of each NVIDIA card, where the tool is installed; program: its path.
std::vector<TemperatureReading> nvidia_smi_temperatures(ProcessRunner& runner, const std::string& program);

// The Windows collection: the three sources, up to about 8 s; possibly empty, never throws.
// Any thread.
std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner, const std::string& system_root);

}  // namespace tovrin
