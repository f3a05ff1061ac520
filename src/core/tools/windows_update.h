#pragma once
// The Windows Update window's rules: the search that only counts what is pending (the
// Windows Update agent through PowerShell; on Linux the package manager's simulation), its
// status line, and what the open button starts. Nothing here installs anything.
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/ports/process_runner.h"
#include "core/tools/advanced_tools.h"

namespace tovrin::extra_tools {

inline constexpr double UPDATE_SEARCH_TIMEOUT_S = 35;
inline constexpr std::string_view WINDOWS_UPDATE_URI = "ms-settings:windowsupdate";
inline constexpr std::string_view UPDATE_IDLE_STATUS = "Aucune action en cours.";

// The window's texts on host (French, as every tool window).
struct UpdateWindowTexts {
    std::string title, subtitle, heading, note, searching, opened;
};
const UpdateWindowTexts& update_window_texts(Host host);

// The agent's search as one line, and PowerShell's arguments for it.
std::string windows_update_script();
std::vector<std::string> windows_update_argv(const std::string& program = "powershell.exe");
// apt-get's simulated full upgrade: no lock taken, nothing changed.
std::vector<std::string> apt_simulation_argv();

// The count in a finished run's output; throws std::runtime_error with the failure's text
// (a non-zero exit, output that is not JSON, a count that is not a number).
long long windows_update_count(const RunResult& output);
// The packages apt-get would install or upgrade: its "Inst" lines.
long long apt_upgradable_count(const RunResult& output);

// "Windows est à jour." or "{count} mise(s) à jour disponible(s). …" (the Linux wording on
// linux).
std::string update_count_message(long long count, Host host);
// "Vérification indisponible : {text}".
std::string update_failure_message(std::string_view text);

// The whole search of host through runner; its status line. Any thread; never throws.
std::string search_updates(ProcessRunner& runner, Host host, const std::string& powershell = "powershell.exe");

// The desktop updaters that can show pending updates, best first.
const std::vector<LinuxToolCandidate>& linux_updater_candidates();
// The line shown when none is installed: the command that updates the system.
std::string linux_update_command_hint();

struct UpdateOpen {
    enum class Kind { uri, start_process, hint };
    Kind kind = Kind::hint;
    std::string uri;                // uri: opened through the shell
    std::vector<std::string> argv;  // start_process
    std::string hint;               // hint: shown as the status
};
UpdateOpen decide_update_open(Host host, const ProgramLookup& installed);

}  // namespace tovrin::extra_tools
