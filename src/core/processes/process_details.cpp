/*
 * Builds a Windows PowerShell script that reports one process's path, publisher, signature status,
 * runtime and thread count as one compressed JSON object, runs it, and reads that object back into
 * a ProcessDetails record. Only the Get-Process line changes with the PID; the other script lines
 * are fixed. Each member is read on its own, so a missing or mistyped member leaves only that
 * field empty. format_runtime renders seconds in the same d/h/m shape the script asks .NET for.
 */
#include <nlohmann/json.hpp>

#include "core/text/json_member.h"
#include "core/processes/process_details.h"

#include <cmath>

#include "core/app/log.h"
#include "core/programs/powershell.h"

namespace tovrin {

std::string format_runtime(double seconds) {
    // NaN fails the test as well as negatives, so both count as zero.
    if (!(seconds >= 0)) seconds = 0;
    const long long total = static_cast<long long>(std::floor(seconds));
    // 97,620 s gives 1,627 minutes: 1627 / 1440 = 1 day, 1627 / 60 % 24 = 3 hours, 1627 % 60 = 7
    // minutes, so "1d 3h 7m".
    const long long minutes = total / 60;
    return std::to_string(minutes / 1440) + "d " + std::to_string(minutes / 60 % 24) + "h " +
           std::to_string(minutes % 60) + "m";
}

std::string process_details_script(long long pid) {
    // The nullptr slot is where the Get-Process line with the PID goes. Each later probe sits in
    // its own try, so a probe the system refuses leaves its default ('-', 0 or null) and the
    // object is still printed.
    const char* lines[] = {
        "$ErrorActionPreference = 'SilentlyContinue'",
        nullptr,  // Get-Process line, with the PID
        "$path = $null",
        "$company = $null",
        "$signature = '-'",
        "$runtime = '-'",
        "$threads = 0",
        "try { $path = $p.Path } catch {}",
        "try { $company = $p.MainModule.FileVersionInfo.CompanyName } catch {}",
        "try { if ($path -and (Test-Path $path)) { $signature = (Get-AuthenticodeSignature $path).Status.ToString() } } catch {}",
        "try { if ($p.StartTime) { $runtime = (New-TimeSpan -Start $p.StartTime -End (Get-Date)).ToString(\"d'd 'h'h 'm'm'\") } } catch {}",
        "try { $threads = $p.Threads.Count } catch {}",
        "[PSCustomObject]@{PID=$p.Id;Name=$p.ProcessName;Path=$path;Publisher=$company;Signature=$signature;Runtime=$runtime;Threads=$threads} | ConvertTo-Json -Compress",
    };
    std::string script = "\n";
    for (const char* line : lines) {
        script += line ? std::string(line) : "$p = Get-Process -Id " + std::to_string(pid);
        script += '\n';
    }
    return script;
}

namespace {

// Accepts an integer, or a finite float under 9e18 in magnitude truncated toward zero, which keeps
// the cast inside long long; any other value is absent.
std::optional<long long> integer_member(const nlohmann::json& object, std::string_view name) {
    const auto* v = json_number(object, name);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && std::abs(d) < 9e18) return static_cast<long long>(d);
    }
    return std::nullopt;
}

}  // namespace

ProcessDetails process_details_from_json(std::string_view output) {
    const nlohmann::json object = read_json_object(output);
    ProcessDetails d;
    d.pid = integer_member(object, "PID");
    d.name = json_string(object, "Name");
    d.path = json_string(object, "Path");
    d.publisher = json_string(object, "Publisher");
    d.signature = json_string(object, "Signature");
    d.runtime = json_string(object, "Runtime");
    d.threads = integer_member(object, "Threads");
    return d;
}

ProcessDetails fetch_process_details_powershell(ProcessRunner& runner, long long pid) {
    PowerShellCall call;
    call.script = process_details_script(pid);
    call.bypass_policy = true;
    call.timeout_seconds = 5.0;
    // A failed outcome and a thrown exception both give the empty record; only the exception is
    // logged, as a warning.
    try {
        const RunResult result = run_powershell(runner, call);
        if (!powershell_outcome(result, "").ok) return {};
        return process_details_from_json(result.out);
    } catch (...) {
        log_exception(LogLevel::warning, "processes", "the process details script");
        return {};
    }
}

}  // namespace tovrin
