#pragma once
// The Advanced tools page's rules: the launcher table, what launching a row starts (a program
// with its arguments, or one of the program's own windows), and the Windows 11 classic
// context-menu switch in the current user's registry.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/app/feature.h"
#include "core/app/language.h"
#include "core/app/workers.h"
#include "core/draw/draw_context.h"
#include "core/ports/dialogs.h"
#include "core/ports/process_runner.h"
#include "core/ports/registry.h"

namespace tovrin {

inline constexpr std::string_view CLASSIC_CONTEXT_MENU_KEY =
    "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}";
inline constexpr std::string_view CLASSIC_CONTEXT_MENU_INPROC_KEY =
    "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32";

// The internal command keys; they name the program's own windows, never a program.
inline constexpr std::string_view IP_CONFIG_COMMAND = "__ip_config__";
const std::vector<std::string_view>& INTERNAL_TOOL_COMMANDS();  // the seven, in table order
bool is_internal_tool_command(std::string_view command);         // any letter case

struct LauncherRow {
    std::string title;    // shown, and the icon key
    std::string command;  // what launch_tool receives
    std::string badge;    // the row's second line
    std::string color;
};

// The 14 rows, titles in ctx's language and colours from its palette. On Linux a title names
// what the row starts there (a terminal for PowerShell, glxinfo for dxdiag...).
std::vector<LauncherRow> advanced_tool_rows(const DrawContext& ctx, Host host);

// Whether a program name is found on the executable search path.
using ProgramLookup = std::function<bool(const std::string& program)>;
// The lookup over the PATH value given (entries separated by ':'): an executable regular file.
ProgramLookup path_lookup(std::string path_value);

struct LaunchDecision {
    enum class Kind { open_window, start_process, not_installed };
    Kind kind = Kind::not_installed;
    std::string window;             // open_window: the internal command key, lower-cased
    std::vector<std::string> argv;  // start_process
    std::string install_hint;       // not_installed: what to install, as shown to the user
};

// One way of giving a Windows tool's job to a Linux desktop tool: argv, and every program
// that must be installed for it (argv[0] first).
struct LinuxToolCandidate {
    std::vector<std::string> argv;
    std::vector<std::string> needs;
};
// The candidates of a system-tool command, best first; empty for any other command.
const std::vector<LinuxToolCandidate>& linux_tool_candidates(std::string_view command);
// What to install when no candidate of command is installed.
std::string linux_install_hint(std::string_view command);

// The dispatch on the lower-cased command. On Windows: an internal key opens its window;
// "powershell"/"powershell.exe" is cmd.exe /c start "" <PowerShell under system_root> -NoExit;
// a ".msc" console is mmc.exe with the console under system_root's System32 (as received when
// system_root is empty or the command holds a path); anything else is started by
// itself. On Linux a system-tool command takes its first installed candidate.
LaunchDecision decide_launch(std::string_view command, Host host, const ProgramLookup& installed,
                             std::string_view system_root = {});

// The two Explorer commands of a restart: the kill (waited for, hidden), then the new shell.
// taskkill under System32 and explorer in the Windows folder system_root.
std::vector<std::string> explorer_kill_argv(std::string_view system_root);
std::vector<std::string> explorer_start_argv(std::string_view system_root);
// taskkill ends Explorer within a second or two; past this it is hung.
inline constexpr double EXPLORER_KILL_TIMEOUT_S = 15;

class AdvancedToolsFeature final : public Feature {
public:
    struct Services {
        std::shared_ptr<Registry> registry;  // none: no context-menu switch (Linux)
        std::shared_ptr<ProcessRunner> runner;
        Dialogs* dialogs = nullptr;
        Host host = Host::windows;  // AppServices::host, from the platform
        ProgramLookup installed;  // none: the process's PATH
        std::string system_root;  // the Windows folder (ElevationHost::system_root)
    };
    // Opens the program's own window for an internal key; a throw is a failed launch.
    using WindowOpener = std::function<void(const std::string& key)>;

    AdvancedToolsFeature(Workers& workers, Services services);

    void language_changed(Language lang) override { lang_ = lang; }

    bool has_context_menu_switch() const { return services_.registry != nullptr; }
    // Any failure to read counts as the modern menu.
    bool is_classic_context_menu_enabled() const;
    // Writes or removes the keys, reports, offers an Explorer restart; an error changes
    // nothing more and offers no restart.
    void set_classic_context_menu(bool enabled);
    // On a worker; a failure is reported back on the GUI thread. A restart asked for while
    // one runs is dropped.
    void restart_explorer();
    bool explorer_restarting() const { return restarting_.busy(); }
    // label is the row's title, used in the messages.
    void launch_tool(const std::string& label, const std::string& command, const WindowOpener& open_window);

private:
    void show_error(const std::string& message, const std::string& detail);

    Workers& workers_;
    Services services_;
    Language lang_ = Language::fr;
    BusyFlag restarting_;
};

}  // namespace tovrin
