/*
 * Decides what launching an Advanced tools row does and carries out the classic context-menu
 * switch. decide_launch is the core: internal keys open one of the program's own windows, Linux
 * looks up Windows tool names in a table of desktop replacements checked through a ProgramLookup,
 * and anything else becomes an argv with system programs named under system_root.
 * AdvancedToolsFeature acts on that decision through its injected services.
 * set_classic_context_menu writes or deletes registry keys and may call restart_explorer, which
 * kills and restarts Explorer on a worker guarded by restarting_. A missing service makes an
 * action a no-op or an error dialog.
 */
#include "core/tools/advanced_tools.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/programs/elevated_runner.h"
#include "core/text/strings.h"

namespace tovrin {

// Built once on first call. Every entry is lower case, which is_internal_tool_command relies on
// because it compares a lower-cased command by exact equality.
const std::vector<std::string_view>& INTERNAL_TOOL_COMMANDS() {
    static const std::vector<std::string_view> commands = {
        IP_CONFIG_COMMAND,     "__pdf_tools__",       "__startup_manager__", "__cleanup__",
        "__windows_update__", "__network_devices__", "__speed_test__",
    };
    return commands;
}

bool is_internal_tool_command(std::string_view command) {
    // Lower-casing first lets "__PDF_TOOLS__" match "__pdf_tools__".
    const std::string lowered = to_lower_ascii(command);
    const auto& all = INTERNAL_TOOL_COMMANDS();
    return std::find(all.begin(), all.end(), lowered) != all.end();
}

// Commands stay the Windows names on every host; decide_launch maps them to Linux programs through
// linux_tools(). Catalog titles take host so they can differ per platform, and colours mix palette
// keys with fixed hex values.
std::vector<LauncherRow> advanced_tool_rows(const DrawContext& ctx, Host host) {
    const bool fr = ctx.lang == Language::fr;
    // Only Language::fr gets the French text; every other language gets the English one.
    auto pick_text = [fr](const char* french, const char* english) { return std::string(fr ? french : english); };
    auto c = [&ctx](const char* key) { return ctx.color(key); };
    const bool windows = host == Host::windows;
    // The Linux titles name what linux_tools() starts for the same command.
    return {
        {t(ctx.lang, host, "device_manager"), "devmgmt.msc", "DEV", c("accent")},
        {"Services", "services.msc", "SRV", c("line")},
        {t(ctx.lang, host, "registry_editor"), "regedit.exe", "REG", c("warn")},
        {windows ? "PowerShell" : "Terminal", "powershell.exe", "PS", "#2563eb"},
        {t(ctx.lang, host, "disk_management"), "diskmgmt.msc", "DSK", "#8b5cf6"},
        {windows ? "msconfig" : pick_text("Réglages de session", "Session settings"), "msconfig.exe", "MSC", c("good")},
        {windows ? "dxdiag" : "glxinfo", "dxdiag.exe", "DX", "#22d3ee"},
        {t(ctx.lang, host, "ip_config"), std::string(IP_CONFIG_COMMAND), "IP", "#22d3ee"},
        {pick_text("Outils PDF", "PDF tools"), "__pdf_tools__", "PDF", "#ef4444"},
        {pick_text("Applications au démarrage", "Startup applications"), "__startup_manager__", "RUN", "#3b82f6"},
        {windows ? pick_text("Nettoyage Windows", "Windows cleanup") : pick_text("Nettoyage du système", "System cleanup"),
         "__cleanup__", "CLN", "#22c55e"},
        {windows ? std::string("Windows Update") : pick_text("Mises à jour du système", "System updates"),
         "__windows_update__", "UPD", "#2563eb"},
        {pick_text("Appareils réseau", "Network devices"), "__network_devices__", "LAN", "#22d3ee"},
        {pick_text("Test Internet", "Internet speed test"), "__speed_test__", "NET", "#8b5cf6"},
    };
}

ProgramLookup path_lookup(std::string path_value) {
    // The PATH value is moved into the closure, so the returned lookup owns its copy and outlives
    // the argument.
    return [path_value = std::move(path_value)](const std::string& program) {
        // Only bare names are searched: "./x", "/usr/bin/x" and "" all give false.
        if (program.empty() || program.find('/') != std::string::npos) return false;
        // The folders the runner itself searches.
        for (const std::string_view dir : absolute_search_folders(path_value)) {
            std::error_code ec;
            // status follows symlinks, so a link to an executable counts; the error_code form
            // turns a missing file into a skip instead of a throw.
            const auto status = std::filesystem::status(std::filesystem::path(dir) / program, ec);
            if (ec || !std::filesystem::is_regular_file(status)) continue;
            using std::filesystem::perms;
            // Any one of the three execute bits is enough, e.g. mode 0744 passes through
            // owner_exec alone.
            if ((status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none) {
                return true;
            }
        }
        return false;
    };
}

namespace {

// Terminal emulators, best first, each with the way it is told to run a command.
struct Terminal {
    std::string program;
    std::vector<std::string> run_prefix;  // followed by the command's argv
    std::vector<std::string> hold_prefix;  // the same, keeping the window open after it ends; empty: none
};

// Order is preference: in_terminals emits candidates in this order and decide_launch takes the
// first installed one. Only konsole and xterm have a hold form.
const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> all = {
        {"x-terminal-emulator", {"x-terminal-emulator", "-e"}, {}},
        {"gnome-terminal", {"gnome-terminal", "--"}, {}},
        {"konsole", {"konsole", "-e"}, {"konsole", "--hold", "-e"}},
        {"xterm", {"xterm", "-e"}, {"xterm", "-hold", "-e"}},
    };
    return all;
}

// needs holds just argv[0]; argv must be non-empty, as every call here passes a literal list.
LinuxToolCandidate program(std::vector<std::string> argv) {
    LinuxToolCandidate c;
    c.needs = {argv.front()};
    c.argv = std::move(argv);
    return c;
}

// The command in each terminal; hold: only the terminals that can keep a short output shown.
std::vector<LinuxToolCandidate> in_terminals(const std::vector<std::string>& command, bool hold) {
    std::vector<LinuxToolCandidate> out;
    for (const Terminal& term : terminals()) {
        LinuxToolCandidate c;
        c.needs = {term.program};
        // An empty command opens the bare terminal (the PowerShell row), and hold plays no part
        // then.
        if (command.empty()) {
            c.argv = {term.program};
        } else {
            const auto& prefix = hold ? term.hold_prefix : term.run_prefix;
            // A terminal without the requested prefix is left out, so dxdiag's hold request yields
            // only ["konsole","--hold","-e","glxinfo","-B"] and the matching xterm form.
            if (prefix.empty()) continue;
            c.argv = prefix;
            c.argv.insert(c.argv.end(), command.begin(), command.end());
            // The command's own program must be installed as well, so needs becomes {terminal,
            // command[0]}.
            c.needs.push_back(command.front());
        }
        out.push_back(std::move(c));
    }
    return out;
}

struct LinuxTool {
    std::vector<LinuxToolCandidate> candidates;
    std::string install_hint;
};

// Filled once by an immediately invoked lambda. Keys are lower-case Windows command names as
// system_tool_key produces them. Each install hint is the text shown to the user, which may name
// packages such as mesa-utils rather than programs.
const std::map<std::string, LinuxTool, std::less<>>& linux_tools() {
    static const std::map<std::string, LinuxTool, std::less<>> table = [] {
        std::map<std::string, LinuxTool, std::less<>> t;
        t["devmgmt.msc"] = {{program({"hardinfo2"}), program({"hardinfo"}), program({"lshw-gtk"})},
                            "hardinfo2, hardinfo, lshw-gtk"};
        t["services.msc"] = {in_terminals({"systemctl", "list-units", "--type=service"}, false),
                             "xterm, konsole, gnome-terminal"};
        t["regedit.exe"] = {{program({"dconf-editor"})}, "dconf-editor"};
        t["powershell.exe"] = {in_terminals({}, false), "xterm, konsole, gnome-terminal"};
        t["diskmgmt.msc"] = {{program({"gnome-disks"}), program({"gparted"}), program({"partitionmanager"})},
                             "gnome-disk-utility, gparted"};
        t["msconfig.exe"] = {{program({"gnome-session-properties"}), program({"xfce4-session-settings"}),
                              program({"gnome-tweaks"})},
                             "gnome-startup-applications, gnome-tweaks"};
        t["dxdiag.exe"] = {in_terminals({"glxinfo", "-B"}, true), "mesa-utils, xterm"};
        return t;
    }();
    return table;
}

std::string system_tool_key(std::string_view command) {
    std::string key = to_lower_ascii(command);
    // Only "powershell" gets an alias; "devmgmt" without ".msc" matches no row.
    if (key == "powershell") key = "powershell.exe";
    return key;
}

}  // namespace

const std::vector<LinuxToolCandidate>& linux_tool_candidates(std::string_view command) {
    // A static empty vector gives unknown commands a reference that stays valid, like the table's
    // own vectors.
    static const std::vector<LinuxToolCandidate> none;
    const auto it = linux_tools().find(system_tool_key(command));
    return it == linux_tools().end() ? none : it->second.candidates;
}

std::string linux_install_hint(std::string_view command) {
    const auto it = linux_tools().find(system_tool_key(command));
    // For a command outside the table, the command itself is the hint.
    return it == linux_tools().end() ? std::string(command) : it->second.install_hint;
}

LaunchDecision decide_launch(std::string_view command, Host host, const ProgramLookup& installed,
                             std::string_view system_root) {
    LaunchDecision d;
    const std::string lowered = to_lower_ascii(command);
    // Checked before the host, so internal windows open on Linux too.
    if (is_internal_tool_command(lowered)) {
        d.kind = LaunchDecision::Kind::open_window;
        d.window = lowered;
        return d;
    }
    if (host == Host::linux) {
        const auto it = linux_tools().find(system_tool_key(lowered));
        if (it != linux_tools().end()) {
            for (const LinuxToolCandidate& c : it->second.candidates) {
                // A candidate is taken only when each program in needs is found; candidates are
                // tried best first.
                if (std::all_of(c.needs.begin(), c.needs.end(), [&](const std::string& p) { return installed(p); })) {
                    d.kind = LaunchDecision::Kind::start_process;
                    d.argv = c.argv;
                    return d;
                }
            }
            // A table command with no installed candidate is never started under its Windows name.
            d.kind = LaunchDecision::Kind::not_installed;
            d.install_hint = it->second.install_hint;
            return d;
        }
        // Not a tool of the table: started by itself, as on Windows.
    }
    // Also reached on Linux for commands outside the table. argv uses command in its received
    // case, not lowered, e.g. "Firefox" starts as {"Firefox"}.
    d.kind = LaunchDecision::Kind::start_process;
    if (lowered == "powershell" || lowered == "powershell.exe") {
        // cmd's start looks in the working folder before PATH, so PowerShell is named in full.
        d.argv = {system_program(system_root, "cmd.exe"), "/c", "start", "", system_powershell_path(system_root), "-NoExit"};
    } else if (lowered.size() > 4 && lowered.compare(lowered.size() - 4, 4, ".msc") == 0) {
        // mmc reads a bare console name from the working folder, and a console can run script:
        // the system's own is named in full.
        const bool bare = command.find_first_of("\\/:") == std::string_view::npos;
        // "devmgmt.msc" becomes {mmc, devmgmt.msc under System32}; "C:\x\y.msc" holds ':' and is
        // passed as received.
        d.argv = {system_program(system_root, "mmc.exe"),
                  system_root.empty() || !bare ? std::string(command) : system32_file(system_root, command)};
    } else {
        d.argv = {std::string(command)};
    }
    return d;
}

std::vector<std::string> explorer_kill_argv(std::string_view system_root) {
    // /f forces the end and /im selects by image name, so every explorer.exe process is targeted.
    return {system_program(system_root, "taskkill.exe"), "/f", "/im", "explorer.exe"};
}
std::vector<std::string> explorer_start_argv(std::string_view system_root) {
    // With no system_root, explorer is named bare.
    return {system_root.empty() ? std::string("explorer.exe") : windows_folder_file(system_root, "explorer.exe")};
}

AdvancedToolsFeature::AdvancedToolsFeature(Workers& workers, Services services)
    : workers_(workers), services_(std::move(services)) {
    if (!services_.installed) {
        // PATH is read once here; later changes to it are not seen, and an unset PATH is treated
        // as empty.
        const char* path = std::getenv("PATH");
        services_.installed = path_lookup(path ? path : "");
    }
}

void AdvancedToolsFeature::show_error(const std::string& message, const std::string& detail) {
    // Without dialogs the error is dropped; message and detail are separated by a blank line.
    if (services_.dialogs) services_.dialogs->show_error(std::string(APP_NAME), message + "\n\n" + detail);
}

bool AdvancedToolsFeature::is_classic_context_menu_enabled() const {
    // The classic menu counts as on exactly when the InprocServer32 subkey exists in the 64-bit
    // view; its value is not read.
    if (!services_.registry) return false;
    return services_.registry->key_exists(RegistryHive::current_user, std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY),
                                          RegistryView::view_64);
}

void AdvancedToolsFeature::set_classic_context_menu(bool enabled) {
    if (!services_.registry) return;
    Registry& reg = *services_.registry;
    const auto hive = RegistryHive::current_user;
    const auto view = RegistryView::view_64;
    std::string message;
    if (enabled) {
        const RegistryWriteResult r =
            reg.set_default_value(hive, std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY), "", view);
        // The first failure ends the call before any message or restart prompt.
        if (!r.ok) return show_error(t(lang_, "classic_menu_error"), r.error_text);
        message = t(lang_, "classic_enabled_message");
    } else {
        // The child key goes before its parent. A missing key counts as deleted, so disabling
        // twice succeeds.
        for (std::string_view key : {CLASSIC_CONTEXT_MENU_INPROC_KEY, CLASSIC_CONTEXT_MENU_KEY}) {
            const RegistryWriteResult r = reg.delete_key(hive, std::string(key), view);
            if (!r.ok && !r.missing) return show_error(t(lang_, "classic_menu_error"), r.error_text);
        }
        message = t(lang_, "classic_disabled_message");
    }
    // The restart is offered only when dialogs exist, and runs only on a yes.
    if (services_.dialogs &&
        services_.dialogs->ask_yes_no(std::string(APP_NAME), message + "\n\n" + t(lang_, "restart_explorer_prompt"))) {
        restart_explorer();
    }
}

void AdvancedToolsFeature::restart_explorer() {
    // Without a runner the restart is a silent no-op.
    if (!services_.runner) return;
    struct Outcome {
        bool ok = true;
        bool timed_out = false;  // the kill
        std::string error_text;
    };
    workers_.run_then(
        restarting_,
        [runner = services_.runner, system_root = services_.system_root] {
            RunOptions kill;
            kill.capture = false;
            kill.timeout_seconds = EXPLORER_KILL_TIMEOUT_S;
            const RunResult killed = runner->run(explorer_kill_argv(system_root), kill);
            // If taskkill never started, no shell is started either.
            if (!killed.started) return Outcome{false, false, killed.error_text};
            // A kill that hung may have ended Explorer all the same: the shell is started
            // anyway, so the desktop is never left without one, and the time-out reported.
            RunOptions shell;
            shell.capture = false;
            shell.hidden_window = false;
            const StartResult started = runner->start(explorer_start_argv(system_root), shell);
            if (!started.started) return Outcome{false, false, started.error_text};
            // Both started and the kill in time gives ok. A timed-out kill with a started shell
            // gives {false, true}, reported as "no_answer_in_time".
            return Outcome{!killed.timed_out, killed.timed_out, {}};
        },
        [this](const Outcome& outcome) {
            if (outcome.ok) return;
            show_error(t(lang_, "restart_explorer_error"),
                       outcome.timed_out ? t(lang_, "no_answer_in_time") : outcome.error_text);
        });
}

void AdvancedToolsFeature::launch_tool(const std::string& label, const std::string& command,
                                       const WindowOpener& open_window) {
    // Built up front because the window and process branches both report with it.
    const std::string failed = fill_placeholders(t(lang_, "tool_launch_error"), {{"name", label}});
    const LaunchDecision d = decide_launch(command, services_.host, services_.installed, services_.system_root);
    switch (d.kind) {
        case LaunchDecision::Kind::open_window:
            try {
                // A missing opener goes through the same catch as one that throws.
                if (!open_window) throw std::runtime_error("no window");
                open_window(d.window);
            } catch (const std::exception& e) {
                show_error(failed, e.what());
            }
            return;
        case LaunchDecision::Kind::not_installed:
            if (services_.dialogs) {
                services_.dialogs->show_warning(
                    std::string(APP_NAME),
                    fill_placeholders(t(lang_, "tool_not_installed"), {{"name", label}, {"programs", d.install_hint}}));
            }
            return;
        case LaunchDecision::Kind::start_process: {
            if (!services_.runner) return show_error(failed, "no process runner");
            RunOptions visible;
            visible.capture = false;
            visible.hidden_window = false;  // the tool's own window, shown
            // start does not wait, so only a failure to start is reported, never the tool's exit.
            const StartResult s = services_.runner->start(d.argv, visible);
            if (!s.started) show_error(failed, s.error_text);
            return;
        }
    }
}

}  // namespace tovrin
