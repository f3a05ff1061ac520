/*
 * Builds the PowerShell texts that list, disable and enable network adapters, and drives the
 * checks that follow a cut or a restore. Reads run in a hidden PowerShell with a time and size
 * cap. Changes go through the elevated runner and count as done only on exit code 0.
 * run_internet_cut and run_internet_restore work on any NetworkAdapterPort and take their pause
 * function as a parameter, so their loops do not depend on PowerShell.
 */
#include "core/monitoring/internet_control.h"

#include <chrono>
#include <thread>

#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/programs/powershell.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {

namespace {

// A list of adapter names is a few hundred bytes; anything past this is not such a list.
constexpr std::size_t MAX_ADAPTER_OUTPUT_BYTES = 64 * 1024;

// Puts the quoted array where "{names}" first appears; each script here holds it once, right after
// "$names=".
std::string with_names(std::string_view script, const std::vector<std::string>& names) {
    std::string text(script);
    const std::string_view slot = "{names}";
    text.replace(text.find(slot), slot.size(), adapter_names_array(names));
    return text;
}

}  // namespace

std::string active_adapters_command() {
    // PowerShell writes in the console's code page unless told otherwise, and an accented
    // name read back wrong would be a name no cut can find.
    return "[Console]::OutputEncoding=[System.Text.Encoding]::UTF8; "
           "Get-NetAdapter -Physical -ErrorAction SilentlyContinue | Where-Object {$_.Status -eq 'Up' -and $_.Name "
           "-notmatch 'Bluetooth'} | Select-Object -ExpandProperty Name";
}

// An empty list gives @(). The scripts' loops then run zero times, so the enable script exits with
// 3.
std::string adapter_names_array(const std::vector<std::string>& names) {
    std::string text = "@(";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ",";
        text += ps_quote(names[i]);
    }
    return text + ")";
}

// For each name both netsh and Disable-NetAdapter are tried, with errors silenced. A 450 ms pause
// follows before the caller reads. The exit code is always 0, so only the reads that follow show
// whether the cut worked.
std::string adapter_disable_script(const std::vector<std::string>& names) {
    return with_names(
        "$ErrorActionPreference='SilentlyContinue'; $names={names}; foreach($n in $names){   & netsh interface set "
        "interface name=$n admin=disabled | Out-Null;   Get-NetAdapter -Name $n -IncludeHidden -ErrorAction "
        "SilentlyContinue |     Disable-NetAdapter -Confirm:$false -ErrorAction SilentlyContinue }; Start-Sleep "
        "-Milliseconds 450; exit 0",
        names);
}

// Only Enable-NetAdapter successes raise $enabled; netsh alone does not. So a restore in which
// every Enable-NetAdapter throws exits with 3, and change reports false.
std::string adapter_enable_script(const std::vector<std::string>& names) {
    return with_names(
        "$ErrorActionPreference='SilentlyContinue'; $names={names}; $enabled=0; foreach($n in $names){   & netsh "
        "interface set interface name=$n admin=enabled | Out-Null;   $items=Get-NetAdapter -Name $n -IncludeHidden "
        "-ErrorAction SilentlyContinue;   foreach($item in @($items)){     try { $item | Enable-NetAdapter "
        "-Confirm:$false -ErrorAction Stop; $enabled++ } catch {}   } }; if($enabled -eq 0){ exit 3 }; Start-Sleep "
        "-Milliseconds 700; exit 0",
        names);
}

// Blank lines and surrounding whitespace are dropped, so output with an empty line between two
// names gives two names.
std::vector<std::string> adapter_names_from_output(std::string_view output) {
    std::vector<std::string> names;
    for (std::string_view line : split_lines(output)) {
        std::string name = trim(line);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> PowerShellAdapterPort::active_adapters() {
    try {
        PowerShellCall call;
        call.script = active_adapters_command();
        RunOptions options;
        options.timeout_seconds = ADAPTER_READ_TIMEOUT_S;
        options.max_output_bytes = MAX_ADAPTER_OUTPUT_BYTES;
        const std::string out = check_output_hidden(*runner_, powershell_argv(call), options);
        return adapter_names_from_output(decode_utf8_lossy(out));
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "reading the adapters");
        return {};
    }
}

// The elevated runner's wait form, bounded: a launcher that never returns would hold the
// switch locked until the program is restarted.
bool PowerShellAdapterPort::change(const std::string& script) {
    try {
        RunOptions options;
        // Nothing is captured; only the exit code decides the result.
        options.capture = false;
        options.timeout_seconds = ADAPTER_CHANGE_TIMEOUT_S;
        const RunResult result = run_hidden(
            *runner_, elevated_wait_argv(script, elevated_.is_running_as_admin(), elevated_.powershell()), options);
        return result.exit_code == 0;
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "changing the adapters");
        return false;  // not started or timed out
    }
}

bool PowerShellAdapterPort::cut(const std::vector<std::string>& names) { return change(adapter_disable_script(names)); }

bool PowerShellAdapterPort::restore(const std::vector<std::string>& names) {
    return change(adapter_enable_script(names));
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

InternetActionResult run_internet_cut(NetworkAdapterPort& port, const std::vector<std::string>& names,
                                      const SleepMs& sleep) {
    // The first read follows the cut at once. Only a cut that exited 0 and still shows an adapter
    // gets further reads: at most 12, each after a 250 ms pause. That makes at most 3 s of pauses.
    const bool ok = port.cut(names);
    InternetActionResult result;
    result.adapters = port.active_adapters();
    for (int further = 0; ok && !result.adapters.empty() && further < CUT_FURTHER_READS; ++further) {
        sleep(CUT_READ_PAUSE_MS);
        result.adapters = port.active_adapters();
    }
    // A cut that exited 0 but still leaves an adapter up after every read fails. result.adapters
    // then holds the adapters still up.
    result.success = ok && result.adapters.empty();
    return result;
}

InternetActionResult run_internet_restore(NetworkAdapterPort& port, const std::vector<std::string>& names,
                                          const SleepMs& sleep) {
    InternetActionResult result;
    // A failed restore returns success false and no adapters, without reading.
    if (!port.restore(names)) return result;
    // Up to 16 reads, with a 500 ms pause before each read except the first, so at most 7.5 s of
    // pauses. The loop stops at the first read that lists an adapter.
    for (int read = 0; read < RESTORE_READS; ++read) {
        if (read > 0) sleep(RESTORE_READ_PAUSE_MS);
        result.adapters = port.active_adapters();
        if (!result.adapters.empty()) break;
    }
    result.success = !result.adapters.empty();
    return result;
}

}  // namespace tovrin
