// The real ports, as the window's composition root makes them, without what needs a display.
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "cli/cli.h"
#include "platform/platform.h"

namespace tovrin::cli {

namespace {

// tm counts years from 1900 and months from zero, so both are shifted to calendar numbers.
LocalTime local_time_now() {
    const std::time_t now = std::time(nullptr);
    // The command line runs on one thread: the shared buffer of localtime is ours alone.
    const std::tm* parts = std::localtime(&now);
    // If localtime gives no result, the default LocalTime is returned.
    if (!parts) return {};
    return {parts->tm_year + 1900, parts->tm_mon + 1, parts->tm_mday, parts->tm_hour, parts->tm_min, parts->tm_sec};
}

}  // namespace

// Each port is made once here. Sources that need to start programs all get the same runner.
CliPorts system_cli_ports(const AppDirs& dirs, const ConfigPaths& settings) {
    CliPorts ports;
    ports.host = platform::host();
    ports.dirs = dirs;
    ports.settings = settings;
    ports.architecture = platform::processor_architecture();
    ports.local_now = local_time_now;
    std::shared_ptr<MetricsSource> metrics = platform::make_metrics_source();
    // The lambda holds the shared pointer, so the metrics source lives as long as this function is
    // kept in the ports.
    ports.uptime_ms = [metrics] { return metrics->tick_count_ms(); };
    // The same runner is the runner port, drives the process and IP configuration sources, and
    // serves the temperature read.
    std::shared_ptr<ProcessRunner> runner = platform::make_process_runner();
    ports.runner = runner;
    ports.system_info = platform::make_system_info_source();
    ports.processes = platform::make_process_source(runner);
    ports.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    ports.ip_config = platform::make_ip_config_source(runner);
    ports.neighbours = platform::make_neighbour_table();
    // The elevation host is made only to read its system root.
    ports.system_root = platform::make_elevation_host().system_root;
    ports.registry = platform::make_registry();
    ports.startup = platform::startup_places();
    // Sensors are read only when the temperatures function is called, not when the ports are
    // built.
    ports.temperatures = [runner] { return platform::collect_hardware_temperatures(*runner); };
    ports.replace_file = platform::replace_file;
    ports.home = platform::user_home_dir();
    return ports;
}

}  // namespace tovrin::cli
