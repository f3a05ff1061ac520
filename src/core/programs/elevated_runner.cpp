/*
 * Builds and starts PowerShell command lines that run a command with administrator rights. If the
 * program already has them, the command runs directly; otherwise it goes through Start-Process
 * -Verb RunAs. ps_quote makes the single-quoted literals, and the argv builders choose the direct
 * or the relaunching form. The script helpers write a temporary file and a command that runs it
 * only after checking its SHA-256. ElevatedRunner ties these to its host and runner, either
 * without waiting, waiting for the exit code, or writing the file first.
 */
#include "core/programs/elevated_runner.h"

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/programs/powershell.h"
#include "core/text/sha256.h"

namespace tovrin {

std::string ps_quote(std::string_view value) {
    // PowerShell also ends a single-quoted literal at U+2018..U+201B (the typographic
    // apostrophe of French file names among them); each is doubled like the plain quote.
    std::string quoted = "'";
    // Example: O'Brien becomes 'O''Brien'.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\'') {
            quoted += "''";
        } else if (c == '\xE2' && i + 2 < value.size() && value[i + 1] == '\x80' &&
                   static_cast<unsigned char>(value[i + 2]) >= 0x98 && static_cast<unsigned char>(value[i + 2]) <= 0x9B) {
            // The three bytes of the typographic quote are copied twice, and i steps past them so
            // they are not read again.
            const std::string_view mark = value.substr(i, 3);
            quoted += mark;
            quoted += mark;
            i += 2;
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string windows_folder_file(std::string_view system_root, std::string_view name) {
    std::string root(system_root);
    while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
    return root + "\\" + std::string(name);
}

std::string system32_file(std::string_view system_root, std::string_view name) {
    return windows_folder_file(system_root, "System32\\" + std::string(name));
}

std::string system_program(std::string_view system_root, std::string_view name) {
    return system_root.empty() ? std::string(name) : system32_file(system_root, name);
}

std::string system_powershell_path(std::string_view system_root) {
    return system32_file(system_root, "WindowsPowerShell\\v1.0\\powershell.exe");
}

std::string elevated_start_launcher(std::string_view powershell, std::string_view encoded) {
    // The encoded command is inserted as it stands into the single-quoted argument list of the
    // second PowerShell, which runs elevated.
    return "Start-Process " + ps_quote(powershell) +
           " -WindowStyle Hidden -Verb RunAs -ArgumentList '-NoProfile -NonInteractive -WindowStyle Hidden "
           "-EncodedCommand " +
           std::string(encoded) + "'";
}

std::string elevated_wait_launcher(std::string_view powershell, std::string_view encoded) {
    // -PassThru returns the started process so its exit code can be passed on. When no process
    // object comes back, the launcher exits 1, so a failed elevation reads as failure.
    return "$p=Start-Process " + ps_quote(powershell) +
           " -WindowStyle Hidden -Verb RunAs -Wait -PassThru -ArgumentList '-NoProfile -NonInteractive -WindowStyle "
           "Hidden -EncodedCommand " +
           std::string(encoded) + "'; if($null -eq $p){exit 1}else{exit $p.ExitCode}";
}

std::vector<std::string> elevated_start_argv(std::string_view command, bool elevated, std::string_view powershell) {
    const std::string encoded = encode_powershell_command(command);
    if (elevated) return {std::string(powershell), "-NoProfile", "-NonInteractive", "-EncodedCommand", encoded};
    return {std::string(powershell), "-NoProfile", "-Command", elevated_start_launcher(powershell, encoded)};
}

std::vector<std::string> elevated_wait_argv(std::string_view command, bool elevated, std::string_view powershell) {
    const std::string encoded = encode_powershell_command(command);
    if (elevated) return {std::string(powershell), "-NoProfile", "-NonInteractive", "-EncodedCommand", encoded};
    return {std::string(powershell), "-NoProfile", "-NonInteractive", "-Command",
            elevated_wait_launcher(powershell, encoded)};
}

std::string script_file_name(std::string_view name, long long epoch_ms) {
    return std::string(name) + "_" + std::to_string(epoch_ms) + ".ps1";
}

std::string script_file_bytes(std::string_view script) {
    // The command built by script_file_command skips these three leading bytes with
    // GetString($b,3,...), but the hash covers every byte, the prefix included.
    std::string bytes = "\xEF\xBB\xBF";
    bytes.append(script);
    return bytes;
}

std::string script_file_command(std::string_view path, std::string_view hash_hex) {
    // Any program of the user may rewrite the file before the elevated PowerShell reads it:
    // what runs is the text read here, and only when it is the text that was written.
    const std::string code = std::to_string(SCRIPT_INTEGRITY_EXIT_CODE);
    // A read error or a different hash exits with SCRIPT_INTEGRITY_EXIT_CODE before any script
    // text runs. BitConverter gives upper-case hex, and -ne compares strings without regard to
    // case.
    return "try{$b=[System.IO.File]::ReadAllBytes(" + ps_quote(path) + ")}catch{exit " + code + "}\n" +
           "$h=[System.BitConverter]::ToString([System.Security.Cryptography.SHA256]::Create().ComputeHash($b))"
           ".Replace('-','')\n" +
           "if($h -ne " + ps_quote(hash_hex) + "){exit " + code + "}\n" +
           "$t=[System.Text.Encoding]::UTF8.GetString($b,3,$b.Length-3)\n" +
           "& ([scriptblock]::Create($t))";
}

bool ElevatedRunner::is_running_as_admin() const {
    try {
        // A host without this test counts as not elevated, and so does a test that throws.
        return host_.is_running_as_admin && host_.is_running_as_admin();
    } catch (...) {
        log_exception(LogLevel::warning, "elevation", "the administrator test");
        return false;
    }
}

void ElevatedRunner::run_elevated_powershell(const std::string& command) {
    // Returns once the launcher has started and reports nothing about the command's outcome.
    popen_hidden(runner_, elevated_start_argv(command, is_running_as_admin(), powershell()));
}

bool ElevatedRunner::run_elevated_powershell_wait(const std::string& command, double timeout_seconds) {
    try {
        RunOptions options;
        options.capture = false;
        options.timeout_seconds = timeout_seconds;
        const RunResult result = run_hidden(runner_, elevated_wait_argv(command, is_running_as_admin(), powershell()),
                                            options);
        // Returns true only for a run that started, finished in time and exited 0. When not
        // elevated, that exit code is the relaunched process's code passed on by the launcher, and
        // the timeout includes the wait for it.
        return result.started && !result.timed_out && result.exit_code == 0;
    } catch (...) {
        log_exception(LogLevel::warning, "elevation", "running PowerShell elevated");
        return false;
    }
}

std::filesystem::path ElevatedRunner::run_elevated_powershell_script(const std::string& script,
                                                                    const std::string& name) {
    // host_.now_ms, when set, supplies the time; otherwise the system clock does. Example: name
    // "clean" at 123 gives clean_123.ps1.
    const long long now = host_.now_ms ? host_.now_ms()
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
    const std::filesystem::path file = host_.temp_dir / script_file_name(name, now);
    const std::string bytes = script_file_bytes(script);
    const std::u8string path8 = file.u8string();
    const std::string path(path8.begin(), path8.end());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The stream is checked after close so a failed flush also counts, and the throw comes
        // before anything is launched.
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The hash is taken from the bytes just written. The file is not removed here, and its path
    // goes back to the caller.
    run_elevated_powershell(script_file_command(path, sha256_hex(bytes)));
    return file;
}

}  // namespace tovrin
