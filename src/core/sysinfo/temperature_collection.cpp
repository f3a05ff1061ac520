/*
 * Gathers hardware temperatures by running several sources in parallel and merging what they
 * return within a time window. windows_temperature_sources builds three closures over a
 * ProcessRunner: two run PowerShell scripts and one runs nvidia-smi, and each hands its output to
 * a parser. collect_from_sources runs them on threads and merges the results, and
 * collect_hardware_temperatures joins the two with a steady clock.
 */
#include "core/sysinfo/temperature_collection.h"

#include <algorithm>
#include <string_view>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/app/log.h"
#include "core/programs/elevated_runner.h"
#include "core/programs/hidden_process.h"
#include "core/sysinfo/temperatures.h"

namespace tovrin {

std::vector<TemperatureReading> collect_from_sources(const std::vector<TemperatureSource>& sources,
                                                     const MonotonicClock& now) {
    // Holds one source's result, the clock time it ended and its rank among the finished sources.
    struct Finished {
        double at;
        std::size_t order;
        std::vector<TemperatureReading> readings;
    };
    std::mutex mutex;
    std::vector<Finished> finished;
    const double start = now();
    std::vector<std::thread> pool;
    pool.reserve(sources.size());
    for (const TemperatureSource& source : sources) {
        // source is copied into the thread, while mutex, finished and now are captured by
        // reference; those references hold because every thread is joined before the locals go out
        // of scope.
        pool.emplace_back([&, source] {
            std::vector<TemperatureReading> readings;
            try {
                // An empty function yields no readings; a throw is logged and also yields none.
                if (source) readings = source();
            } catch (...) {
                log_exception(LogLevel::warning, "temperatures", "a temperature source");
                readings.clear();
            }
            std::lock_guard lock(mutex);
            // order is finished.size() taken under the lock, that is, the source's finishing rank,
            // so sorting by it gives end order.
            finished.push_back({now(), finished.size(), std::move(readings)});
        });
    }
    // Waits for every source, slow ones included, before filtering.
    for (std::thread& t : pool) t.join();

    std::sort(finished.begin(), finished.end(), [](const Finished& a, const Finished& b) { return a.order < b.order; });
    std::vector<TemperatureReading> all;
    for (const Finished& f : finished) {
        // A source that ended more than COLLECT_WINDOW_S after start is dropped, even though it
        // was waited for.
        if (f.at - start > COLLECT_WINDOW_S) continue;
        all.insert(all.end(), f.readings.begin(), f.readings.end());
    }
    return dedupe_readings(all);
}

namespace {

std::vector<TemperatureReading> powershell_source(ProcessRunner& runner, const std::string& powershell, const char* script,
                                                  double timeout, std::vector<TemperatureReading> (*parse)(std::string_view)) {
    const RunResult r = run_hidden(runner, {powershell, "-NoProfile", "-NonInteractive", "-Command", script}, timeout);
    // The output is parsed whatever the exit code.
    return parse(r.out);
}

}  // namespace

std::vector<TemperatureReading> nvidia_smi_temperatures(ProcessRunner& runner, const std::string& program) {
    const RunResult r =
        run_hidden(runner, {program, "--query-gpu=name,temperature.gpu", "--format=csv,noheader,nounits"}, GPU_TIMEOUT_S);
    // A non-zero exit gives no readings, without parsing the output.
    if (r.exit_code != 0) return {};
    return parse_nvidia_smi_temperatures(r.out);
}

std::vector<TemperatureSource> windows_temperature_sources(ProcessRunner& runner, const std::string& system_root) {
    const std::string powershell =
        system_root.empty() ? std::string("powershell.exe") : system_powershell_path(system_root);
    // Current NVIDIA drivers install nvidia-smi into System32.
    const std::string nvidia_smi = system_program(system_root, "nvidia-smi.exe");
    return {
        [&runner, powershell] {
            return powershell_source(runner, powershell, MONITOR_SCRIPT, MONITOR_TIMEOUT_S, &parse_monitor_json);
        },
        [&runner, nvidia_smi] { return nvidia_smi_temperatures(runner, nvidia_smi); },
        [&runner, powershell] {
            return powershell_source(runner, powershell, DISK_SCRIPT, DISK_TIMEOUT_S, &parse_reliability_counters);
        },
    };
}

std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner, const std::string& system_root) {
    // Returns seconds since the steady clock's epoch, so COLLECT_WINDOW_S is compared in seconds.
    return collect_from_sources(windows_temperature_sources(runner, system_root), [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    });
}

}  // namespace tovrin
