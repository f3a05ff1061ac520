#pragma once
// How every Windows PowerShell call is made and how its output is read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ports/process_runner.h"

namespace tovrin {

struct PowerShellCall {
    std::string script;
    std::string program = "powershell";
    bool non_interactive = false;   // -NonInteractive
    bool bypass_policy = false;     // -ExecutionPolicy Bypass
    bool encoded = false;           // script as -EncodedCommand instead of -Command
    std::optional<double> timeout_seconds;
};

// Script text as PowerShell expects after -EncodedCommand: Base64 of its UTF-16LE bytes.
std::string encode_powershell_command(std::string_view script);

// The argument vector: program, -NoProfile, the per-call flags, then the script as one argument.
std::vector<std::string> powershell_argv(const PowerShellCall& call);

// Runs the call hidden, capturing output.
RunResult run_powershell(ProcessRunner& runner, const PowerShellCall& call);

struct PowerShellOutcome {
    bool ok = false;
    std::string message;  // on failure: stderr, else stdout, else the fallback (all trimmed)
};

// Exit code 0 is success; a time-out, a missing PowerShell or any other code is failure.
PowerShellOutcome powershell_outcome(const RunResult& result, std::string_view fallback);

// Output of ConvertTo-Json -Compress where a list is expected: trimmed, a leading U+FEFF
// dropped, empty means no items, one object counts as a list of one, non-objects are skipped.
// Unparsable output gives no items.
std::vector<nlohmann::json> read_json_objects(std::string_view output);

// Where one object is expected: empty or unparsable output and non-objects give {}.
nlohmann::json read_json_object(std::string_view output);

}  // namespace tovrin
