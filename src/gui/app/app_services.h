#pragma once
// Everything the program is built from: the ports of the system and the settings of its
// services. The composition root fills it; tests fill it with fakes.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/host.h"
#include "core/assistance/web_addresses.h"
#include "core/bundle/archive_file.h"
#include "core/monitoring/public_location.h"
#include "core/ports/clock.h"
#include "core/ports/dialogs.h"
#include "core/ports/file_replace.h"
#include "core/ports/file_tree.h"
#include "core/ports/firewall.h"
#include "core/ports/gpu_load.h"
#include "core/ports/http_client.h"
#include "core/ports/ip_config_source.h"
#include "core/ports/metrics_source.h"
#include "core/ports/neighbour_table.h"
#include "core/ports/network_adapters.h"
#include "core/ports/pdf_engine.h"
#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"
#include "core/ports/registry.h"
#include "core/ports/scheduler.h"
#include "core/ports/task_runner.h"
#include "core/ports/tcp_connector.h"
#include "core/programs/elevated_runner.h"
#include "core/settings/config.h"
#include "core/settings/resources.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"
#include "core/tools/advanced_tools.h"
#include "core/tools/cleanup.h"
#include "core/tools/speed_test.h"
#include "core/tools/startup_manager.h"

namespace tovrin::gui {

struct AppServices {
    Host host = Host::linux;  // the system this runs on: the platform tells
    AppDirs dirs;
    std::optional<ConfigPaths> settings;  // none: config.json beside the executable
    std::shared_ptr<ProcessRunner> runner;
    std::shared_ptr<Clock> clock;
    std::function<bool(const std::string&)> browser;  // opens an address
    std::shared_ptr<MetricsSource> metrics;
    std::shared_ptr<SystemInfoSource> system_info;
    std::shared_ptr<ProcessSource> processes;  // none: no process monitor
    std::shared_ptr<Dialogs> dialogs;      // none: the toolkit's message boxes
    std::shared_ptr<Scheduler> scheduler;  // none: timers of the Qt event loop
    std::shared_ptr<TaskRunner> tasks;     // none: a thread for each task
    FileReplacer replace_file;              // none: a plain rename
    std::shared_ptr<Registry> registry;         // none: no Windows components, no context-menu switch
    std::shared_ptr<FirewallPort> firewall;     // none: no Windows Firewall
    std::shared_ptr<FileTree> file_tree;        // none: the cleanup window deletes nothing
    ElevationHost elevation;                    // how PowerShell is elevated
    // The adapters the Internet switch cuts and restores; none: no adapter is ever found.
    std::shared_ptr<NetworkAdapterPort> network_adapters;
    std::filesystem::path runtime_pack_folder;  // none: "runtimes" beside the executable
    std::shared_ptr<GpuLoadSource> gpu_load;  // none: the GPU load is not measured
    // Where the System page's temperatures come from (may take seconds, any thread); none:
    // no readings.
    std::function<std::vector<TemperatureReading>()> temperatures;
    std::shared_ptr<HttpClient> http;      // none: no web requests
    std::filesystem::path user_cache_dir;  // per-user cache root; empty: none
    MakerAddresses addresses;              // the maker's web addresses
    PublicLocationSettings public_location;  // where the address and location services are
    std::shared_ptr<PdfEngine> pdf;          // none: the build has no PDF library
    std::shared_ptr<TcpConnector> tcp;       // none: no port test
    std::shared_ptr<NeighbourTable> neighbours;  // none: the system's listing program alone
    tovrin::extra_tools::SpeedTestSettings speed_test;  // where the speed test's services are
    std::shared_ptr<IpConfigSource> ip_config;  // none: the IP configuration cannot be read
    tovrin::extra_tools::CleanupPlaces cleanup;  // where the cleanup window's choices act
    tovrin::extra_tools::StartupPlaces startup;  // where the logon entries are
    tovrin::ProgramLookup installed;             // the programs on the search path; none: no program
    std::string architecture;                    // the processor's, as the system names it
    // The reports of the support bundle (core/bundle: report.txt, report.json...), gathered on
    // a worker; progress names each step as it starts ("processes": a bundle_step_ key's end,
    // else shown as given). None: the Assistance page has no bundle button.
    std::function<std::vector<ArchiveFile>(const std::function<void(const std::string& step)>& progress)>
        support_files;
    // Where the bundle goes; none: the Desktop when there is one, else the home folder.
    std::filesystem::path support_folder;
};

}  // namespace tovrin::gui
