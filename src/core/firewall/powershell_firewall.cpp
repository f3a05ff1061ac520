/*
 * Turns a PowerShell run of the firewall read script into a FirewallRead and carries out the
 * port's two operations. Reads go through the process runner with capture, a time-out and an
 * output cap. Rule scripts go to the elevated runner. Read failures come back as the read's error
 * text, never as a thrown exception.
 */
#include "core/firewall/powershell_firewall.h"

#include <stdexcept>

#include "core/programs/powershell.h"
#include "core/text/strings.h"

namespace tovrin {

// The checks run in a fixed order, so the first cause wins: not started, timed out, non-zero exit,
// truncated output, and only then the JSON. Truncated output is refused before parsing, so a
// cut-off list is never taken for all the rules.
FirewallRead firewall_read_from(const RunResult& result) {
    FirewallRead read;
    if (!result.started) {
        read.error = result.error_text.empty() ? std::string("PowerShell introuvable") : trim(result.error_text);
        return read;
    }
    if (result.timed_out) {
        read.error = "délai dépassé";
        return read;
    }
    if (result.exit_code != 0) {
        read.error = powershell_outcome(result, "code de sortie " + std::to_string(result.exit_code)).message;
        return read;
    }
    if (result.out_truncated) {
        read.error = "sortie trop longue";
        return read;
    }
    auto rules = parse_firewall_rules(result.out);
    if (!rules) {
        read.error = "réponse JSON illisible";
        return read;
    }
    read.rules = std::move(*rules);
    return read;
}

FirewallRead PowerShellFirewall::read_firewall_rules() {
    try {
        PowerShellCall call;
        call.program = powershell_;
        call.script = firewall_rules_script();
        call.timeout_seconds = timeout_seconds_;
        RunOptions options;
        options.timeout_seconds = timeout_seconds_;
        options.capture = true;
        options.max_output_bytes = FIREWALL_MAX_OUTPUT_BYTES;
        return firewall_read_from(runner_->run(powershell_argv(call), options));
    } catch (const std::exception& e) {
        FirewallRead read;
        // An exception with an empty message still sets a non-empty error, so a set error always
        // carries text.
        read.error = e.what()[0] ? std::string(e.what()) : std::string("erreur inconnue");
        return read;
    }
}

void PowerShellFirewall::run_elevated_script(const std::string& script, const std::string& name) {
    // Without an elevated runner, a rule script throws instead of silently doing nothing.
    if (!elevated_) throw std::runtime_error("no elevated runner");
    elevated_->run_elevated_powershell_script(script, name);
}

}  // namespace tovrin
