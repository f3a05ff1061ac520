/*
 * Fills the GUI's service record from this machine's platform backends, one factory call per
 * field. A single process runner is made first and shared by the process source, adapters,
 * firewall, IP config, GPU load and temperatures. The cleanup and startup places, the program
 * lookup and the architecture are read once, when the record is built. The support bundle's
 * reports are made only when that function is called.
 */
#include "system_services.h"

#include "cli/cli.h"
#include "gui/app/system_clock.h"
#include "pdf/pdf_engine_factory.h"
#include "platform/platform.h"

namespace tovrin {

gui::AppServices system_services(const AppDirs& dirs, const ConfigPaths& settings) {
    gui::AppServices services;
    services.host = platform::host();
    services.dirs = dirs;
    services.settings = settings;
    // Held as a shared_ptr so the factories below and the temperature lambda all keep the same
    // runner alive.
    std::shared_ptr<ProcessRunner> runner = platform::make_process_runner();
    services.runner = runner;
    services.processes = platform::make_process_source(runner);
    services.clock = std::make_shared<gui::SystemClock>();
    services.browser = [](const std::string& url) { return platform::open_url(url); };
    services.metrics = platform::make_metrics_source();
    services.system_info = platform::make_system_info_source();
    services.replace_file = platform::replace_file;
    services.pdf = pdf::make_pdf_engine();
    services.registry = platform::make_registry();
    services.file_tree = platform::make_file_tree();
    services.elevation = platform::make_elevation_host();
    services.network_adapters = platform::make_network_adapter_port(runner);
    services.firewall = platform::make_firewall(runner);
    services.ip_config = platform::make_ip_config_source(runner);
    services.gpu_load = platform::make_gpu_load_source(runner);
    // The lambda copies the shared_ptr, so the runner outlives this function; the sensors are read
    // on each call, not here.
    services.temperatures = [runner] { return platform::collect_hardware_temperatures(*runner); };
    services.http = platform::make_http_client();
    services.user_cache_dir = platform::user_cache_dir();
    services.tcp = platform::make_tcp_connector();
    services.neighbours = platform::make_neighbour_table();
    // These four are values fixed now; a change to the environment later is not seen.
    services.cleanup = platform::cleanup_places();
    services.startup = platform::startup_places();
    services.installed = platform::installed_programs();
    services.architecture = platform::processor_architecture();
    // The bundle's reports are the command line's verbs, on ports of their own made when a
    // bundle is asked for (on its worker), not at start-up.
    services.support_files = [dirs, settings](const std::function<void(const std::string&)>& progress) {
        // dirs and settings are captured by value, and new command-line ports are built on every
        // call, so each bundle reads the system afresh.
        return cli::support_reports(cli::system_cli_ports(dirs, settings), progress);
    };
    return services;
}

}  // namespace tovrin
