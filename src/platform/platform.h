#pragma once
// What the composition root needs from the system we run on; one implementation per backend.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/host.h"
#include "core/settings/resources.h"
#include "core/programs/elevated_runner.h"
#include "core/ports/file_tree.h"
#include "core/ports/firewall.h"
#include "core/ports/gpu_load.h"
#include "core/ports/http_client.h"
#include "core/ports/ip_config_source.h"
#include "core/ports/metrics_source.h"
#include "core/ports/neighbour_table.h"
#include "core/ports/network_adapters.h"
#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"
#include "core/ports/registry.h"
#include "core/ports/tcp_connector.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"
#include "core/tools/advanced_tools.h"
#include "core/tools/cleanup.h"
#include "core/tools/startup_manager.h"

namespace tovrin {
// Declared only: config.h stays out of the many files that include this one.
struct ConfigPaths;
}  // namespace tovrin

namespace tovrin::platform {

// The system this backend is built for.
Host host();

// Child processes without a console window.
std::unique_ptr<ProcessRunner> make_process_runner();

// Web requests (libcurl on Linux, WinHTTP on Windows).
std::unique_ptr<HttpClient> make_http_client();

// TCP connect with a time-out (the network devices window's port test).
std::unique_ptr<TcpConnector> make_tcp_connector();

// The running processes and the actions on them; runner starts the helper programs.
std::unique_ptr<ProcessSource> make_process_source(std::shared_ptr<ProcessRunner> runner);

// Processor, memory, network and disk readings of this machine.
std::unique_ptr<MetricsSource> make_metrics_source();

// The system information record of this machine (registry and kernel calls on Windows).
std::unique_ptr<SystemInfoSource> make_system_info_source();

// The adapters the Internet switch cuts and restores: PowerShell and elevation on Windows,
// NetworkManager's nmcli elsewhere (without it the kernel's links are read, and nothing is changed).
std::unique_ptr<NetworkAdapterPort> make_network_adapter_port(std::shared_ptr<ProcessRunner> runner);

// The IP configuration window's adapters: GetAdaptersAddresses on Windows (PowerShell's CIM
// query when it fails), the kernel's
// listings (ip, resolvectl or resolv.conf, nmcli) elsewhere.
std::unique_ptr<IpConfigSource> make_ip_config_source(std::shared_ptr<ProcessRunner> runner);

// The network devices window's neighbour cache through the system's interface (Windows:
// GetIpNetTable2); none where the listing programs are the only way (Linux).
std::unique_ptr<NeighbourTable> make_neighbour_table();

// The Windows registry; none on systems that have none (the component checks are then absent).
std::unique_ptr<Registry> make_registry();

// Files and folders seen and deleted without following links (the cleanup window).
std::unique_ptr<FileTree> make_file_tree();

// Windows Firewall through PowerShell and the elevated runner; none where there is none.
std::unique_ptr<FirewallPort> make_firewall(std::shared_ptr<ProcessRunner> runner);

// Windows: IsUserAnAdmin answers non-zero (false when it is missing or fails). Elsewhere:
// the effective user is root.
bool is_running_as_admin();

// What the elevated runner needs: the admin test, the Windows folder, the temporary folder.
ElevationHost make_elevation_host();

// The temperatures this machine's sensors really report; takes up to about 8 s; any thread.
std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner);

// The machine-wide GPU load; a reading may start nvidia-smi through runner.
std::unique_ptr<GpuLoadSource> make_gpu_load_source(std::shared_ptr<ProcessRunner> runner);

// Per-monitor DPI awareness where the system has it, unless the process already has an
// awareness (Qt sets one on Windows); nothing elsewhere.
void make_process_dpi_aware();

// Folder that holds the running executable.
std::filesystem::path executable_dir();

// Whether this process can create a file in folder (false for a missing one). Linux asks
// access(); Windows creates and deletes a probe file, as its rights and attributes disagree.
bool folder_is_writable(const std::filesystem::path& folder);

// The settings files of the copy in dirs, by the core rule with this system's checks.
ConfigPaths settings_paths(const AppDirs& dirs);

// Lets text printed before any window reach the console that started the program (Windows:
// a windowed program has none of its own); nothing where standard output is already there.
void attach_parent_console();

// The program's arguments as UTF-8, without its name: Windows reads its wide command line
// (argv holds the ANSI code page's bytes there); elsewhere argv as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The per-user cache root: %LOCALAPPDATA% (else the user's home) on Windows; $XDG_CACHE_HOME
// (else ~/.cache) elsewhere. Empty when none can be told.
std::filesystem::path user_cache_dir();

// The user's home folder: %USERPROFILE% on Windows, $HOME elsewhere. Empty when unset.
std::filesystem::path user_home_dir();

// Opens an address in the user's default browser; false when it could not be handed over.
bool open_url(const std::string& url);

// Puts temp in place of target in one step (a core FileReplacer), temp synced to disk first;
// a read-only target is refused. On Windows it waits, a few seconds at most, for programs
// that hold target open (antivirus, backup, indexing); the reason comes back when it still
// cannot, and temp is then left where it was.
std::optional<std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target);

// Where the cleanup window acts: %TEMP%, the Recycle Bin and the browser profile roots under
// LOCALAPPDATA / APPDATA on Windows; $TMPDIR (else /tmp, the user's own entries), the Trash
// under XDG_DATA_HOME and the roots under XDG_CONFIG_HOME and HOME elsewhere.
extra_tools::CleanupPlaces cleanup_places();

// Where the logon entries are: the Startup folders under APPDATA / PROGRAMDATA on Windows,
// the XDG autostart folders elsewhere.
extra_tools::StartupPlaces startup_places();

// Whether a program is found on the search path (PATH).
ProgramLookup installed_programs();

// The processor architecture as the system names it (PROCESSOR_ARCHITECTURE on Windows, the
// kernel's machine name elsewhere); empty when it does not say.
std::string processor_architecture();

}  // namespace tovrin::platform
