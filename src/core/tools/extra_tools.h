#pragma once
// The tool windows' shared functions that need no toolkit: the hidden child-process runner
// and the hardware temperature collection. The windows themselves live in gui.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/process_runner.h"
#include "core/sysinfo/temperature_reading.h"

namespace tovrin::extra_tools {

// Why _run gave no result: the program did not start, or its time-out passed.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunOutput {
    int exit_code = -1;
    std::string out;  // UTF-8, undecodable bytes as U+FFFD
    std::string err;
};

inline constexpr double DEFAULT_RUN_TIMEOUT_S = 20;

// Runs args hidden and waits; throws RunError when the program cannot start or when the
// time-out passes (the child and what it started are killed).
RunOutput _run(ProcessRunner& runner, const std::vector<std::string>& args, double timeout = DEFAULT_RUN_TIMEOUT_S);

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
// storage reliability counters.
std::vector<TemperatureSource> windows_temperature_sources(ProcessRunner& runner);
// nvidia-smi's temperature of each NVIDIA card, where the tool is installed.
std::vector<TemperatureReading> nvidia_smi_temperatures(ProcessRunner& runner);

// The Windows collection: the three sources, up to about 8 s; possibly empty, never throws.
std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner);

}  // namespace tovrin::extra_tools
