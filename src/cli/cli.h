#pragma once
// The command line's verbs: what the program knows, printed without a window. Everything is
// read through core's ports, so the verbs run the same against the system and against fakes.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/bundle/archive_file.h"
#include "core/ports/clock.h"
#include "core/ports/file_replace.h"
#include "core/ports/ip_config_source.h"
#include "core/ports/neighbour_table.h"
#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"
#include "core/ports/registry.h"
#include "core/settings/config.h"
#include "core/settings/resources.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"
#include "core/tools/startup_manager.h"

namespace tovrin::cli {

// Exit statuses.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_UNREADABLE = 1;  // the data could not be read; the reason is on err
inline constexpr int EXIT_USAGE = 2;       // one line on err tells what was wrong
inline constexpr int EXIT_NOT_HERE = 3;    // the verb has nothing to read on this system

struct CliPorts {
    Host host = Host::linux;
    AppDirs dirs;
    ConfigPaths settings;
    std::string architecture;  // as the system names it; empty: unknown
    std::function<LocalTime()> local_now;
    std::function<std::uint64_t()> uptime_ms;  // since the system started
    std::shared_ptr<SystemInfoSource> system_info;
    std::shared_ptr<ProcessSource> processes;
    // Between the two process samples the processor share is measured over; tests pass zero.
    std::chrono::milliseconds process_interval{1000};
    std::function<void(std::chrono::milliseconds)> sleep;
    std::shared_ptr<ProcessRunner> runner;
    std::shared_ptr<IpConfigSource> ip_config;
    std::shared_ptr<NeighbourTable> neighbours;  // none: the listing program is asked
    std::filesystem::path kernel_neighbour_table = "/proc/net/arp";  // Linux, when ip answers nothing
    std::string system_root;  // the Windows folder, where arp is started from; empty elsewhere
    std::shared_ptr<Registry> registry;          // none where the system has none
    extra_tools::StartupPlaces startup;
    std::function<std::vector<TemperatureReading>()> temperatures;
    FileReplacer replace_file;  // how -o puts its file in place (empty: a plain rename)
    std::filesystem::path home;  // where the bundle goes without -o (its Desktop first)
};

// The ports on this machine's real system.
CliPorts system_cli_ports(const AppDirs& dirs, const ConfigPaths& settings);

// The support bundle's reports: every verb above as text and as JSON ("report.txt",
// "report.json", ...), in lang or else the settings file's. progress names each verb as it starts.
std::vector<ArchiveFile> support_reports(const CliPorts& ports,
                                         const std::function<void(const std::string& step)>& progress,
                                         std::optional<Language> lang = std::nullopt);

// args: the verb and its options, without the program name. Writes the result to out (or to
// the -o file) and any complaint to err; returns the exit status. Never touches stdout.
int run_cli(const std::vector<std::string>& args, const CliPorts& ports, std::ostream& out, std::ostream& err);

}  // namespace tovrin::cli
