#pragma once
// Runs PowerShell text with administrator rights: directly when already elevated, otherwise
// through a launcher that makes Windows show its consent prompt. The vectors and texts are
// plain functions; ElevatedRunner starts them through the process-runner port.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/process_runner.h"

namespace tovrin {

// Exit code of the elevated command when the script file no longer holds the text written
// (or cannot be read): nothing of it has run.
inline constexpr int SCRIPT_INTEGRITY_EXIT_CODE = 86;

// The value as a PowerShell single-quoted literal: quotes doubled, nothing expanded.
std::string ps_quote(std::string_view value);

// Windows PowerShell under the Windows folder; elevation always names it in full, so a
// powershell.exe in the working folder or earlier on PATH is never the one elevated.
// name under the System32 folder of the Windows folder system_root.
std::string system32_file(std::string_view system_root, std::string_view name);
// name in the Windows folder system_root itself.
std::string windows_folder_file(std::string_view system_root, std::string_view name);
// A system program by its full path under System32; its bare name only where the Windows
// folder is not known (the runner then looks in the system folders, never the working one).
std::string system_program(std::string_view system_root, std::string_view name);
std::string system_powershell_path(std::string_view system_root);

// Launcher texts given to the unelevated PowerShell after -Command.
std::string elevated_start_launcher(std::string_view powershell, std::string_view encoded);
std::string elevated_wait_launcher(std::string_view powershell, std::string_view encoded);

// Argument vectors of the start-and-forget and wait forms.
std::vector<std::string> elevated_start_argv(std::string_view command, bool elevated, std::string_view powershell);
std::vector<std::string> elevated_wait_argv(std::string_view command, bool elevated, std::string_view powershell);

// name + "_" + milliseconds since 1970 + ".ps1".
std::string script_file_name(std::string_view name, long long epoch_ms);
// What the script file holds: UTF-8 with a byte-order mark.
std::string script_file_bytes(std::string_view script);
// The command elevation runs for a script file: it reads the file once, compares the bytes'
// SHA-256 with hash_hex, exits with SCRIPT_INTEGRITY_EXIT_CODE on a mismatch, and otherwise
// runs the text it read, never the path a second time.
std::string script_file_command(std::string_view path, std::string_view hash_hex);

// What the runner needs from the machine.
struct ElevationHost {
    std::function<bool()> is_running_as_admin;  // none: not elevated
    std::string system_root;                    // the Windows folder
    std::filesystem::path temp_dir;             // the user's temporary folder
    std::function<long long()> now_ms;          // none: the system clock
};

class ElevatedRunner {
public:
    ElevatedRunner(ProcessRunner& runner, ElevationHost host) : runner_(runner), host_(std::move(host)) {}

    bool is_running_as_admin() const;
    std::string powershell() const { return system_powershell_path(host_.system_root); }

    // Starts and returns at once; the outcome is never observed. Throws ProcessError when
    // PowerShell cannot be started.
    void run_elevated_powershell(const std::string& command);
    // True when the script ended with exit code 0; every failure, a time-out among them, is
    // false. Blocks: worker threads only. The bound leaves time for the consent prompt.
    bool run_elevated_powershell_wait(const std::string& command, double timeout_seconds = 120);
    // Writes the script to the temporary folder and starts it elevated; returns the file.
    // Throws when the file cannot be written or PowerShell cannot be started.
    std::filesystem::path run_elevated_powershell_script(const std::string& script, const std::string& name);

private:
    ProcessRunner& runner_;
    ElevationHost host_;
};

}  // namespace tovrin
