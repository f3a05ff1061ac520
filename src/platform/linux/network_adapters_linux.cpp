/*
 * Implements the Internet switch's adapter port on Linux through nmcli run by absolute path, with
 * the kernel's links as a read-only fallback. Each public call resolves nmcli through nmcli()
 * first. active_adapters asks nmcli_devices and turns to kernel_links only when nmcli is missing
 * or its listing fails; control reports which of those two cases stops changes; and cut and
 * restore issue one device_command per name. Every child runs through the shared ProcessRunner
 * with a time-out, and exceptions are logged and turned into a failed result rather than passed
 * up.
 */
#include "platform/linux/network_adapters_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/app/log.h"
#include "core/monitoring/internet_control.h"
#include "core/programs/hidden_process.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"
#include "platform/linux/net_links_linux.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

// A device list is a few lines; anything past this is not one.
constexpr std::size_t MAX_NMCLI_OUTPUT_BYTES = 64 * 1024;

// "connected (externally)" is a device set up outside NetworkManager that is up all the same.
bool is_connected(std::string_view state) { return state == "connected" || state.starts_with("connected ("); }

// Terse output with three fields per line, DEVICE:TYPE:STATE, which nmcli_devices splits with
// nmcli_terse_fields.
std::vector<std::string> device_list_argv(const std::string& program) {
    return {program, "-t", "-f", "DEVICE,TYPE,STATE", "device"};
}

AdapterControl needs_nmcli(AdapterControl::State state) { return {state, "nmcli", "NetworkManager"}; }

}  // namespace

std::vector<std::string> nmcli_terse_fields(std::string_view line) {
    // Starts with one empty field, so an empty line gives one empty field and n unescaped colons
    // give n + 1 fields.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Only "\:" and "\\" are escapes; a backslash before anything else, or at the end of the
        // line, is kept as a plain character. Example: "my\:dev:wifi:connected" gives "my:dev",
        // "wifi", "connected".
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == ':' || line[i + 1] == '\\')) {
            fields.back() += line[++i];
        } else if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<std::string> NmcliAdapterPort::nmcli() const {
    for (const auto& candidate : sources_.nmcli_candidates) {
        struct stat info {};
        // Relative candidates are skipped outright, and a candidate must be a regular file this
        // process may execute; the first that passes wins, in list order.
        if (!candidate.is_absolute() || ::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> NmcliAdapterPort::nmcli_devices(const std::string& program) {
    try {
        RunOptions options;
        options.timeout_seconds = ADAPTER_READ_TIMEOUT_S;
        options.max_output_bytes = MAX_NMCLI_OUTPUT_BYTES;
        // Output beyond MAX_NMCLI_OUTPUT_BYTES is not kept, and invalid UTF-8 is decoded lossily
        // rather than rejected.
        const std::string out =
            decode_utf8_lossy(check_output_hidden(*runner_, device_list_argv(program), options));
        std::vector<std::string> names;
        for (std::string_view line : split_lines(out)) {
            // A trailing carriage return is dropped before splitting so it cannot end up inside
            // the state field and spoil the "connected" match.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const auto fields = nmcli_terse_fields(line);
            // A line with a different field count or an empty device name is skipped rather than
            // failing the whole list.
            if (fields.size() != 3 || fields[0].empty()) continue;
            if ((fields[1] == "ethernet" || fields[1] == "wifi") && is_connected(fields[2])) names.push_back(fields[0]);
        }
        // A list with no connected wired or wireless device is an empty vector, not nullopt, so
        // active_adapters does not fall back to the kernel's links in that case.
        return names;
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "reading the adapters with nmcli");
        return std::nullopt;
    }
}

std::vector<std::string> NmcliAdapterPort::kernel_links() const {
    try {
        return active_links(sources_.sysfs_net,
                            sources_.addressed_links ? sources_.addressed_links() : links_with_address());
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "reading the kernel's network links");
        return {};
    }
}

std::vector<std::string> NmcliAdapterPort::active_adapters() {
    if (const auto program = nmcli()) {
        if (auto names = nmcli_devices(*program)) return std::move(*names);
    }
    return kernel_links();
}

AdapterControl NmcliAdapterPort::control() {
    const auto program = nmcli();
    if (!program) return needs_nmcli(AdapterControl::State::program_missing);
    // The list fails as the changes would when NetworkManager is not running.
    if (!nmcli_devices(*program)) return needs_nmcli(AdapterControl::State::program_refused);
    return {};
}

bool NmcliAdapterPort::device_command(const char* verb, const std::string& device) {
    const auto program = nmcli();
    if (!program) return false;
    try {
        RunOptions options;
        // Output is not captured: only the exit code decides, and 0 means success.
        options.capture = false;
        options.timeout_seconds = ADAPTER_CHANGE_TIMEOUT_S;
        const RunResult result = run_hidden(*runner_, {*program, "device", verb, device}, options);
        return result.exit_code == 0;
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "changing an adapter with nmcli");
        return false;  // not started or timed out
    }
}

bool NmcliAdapterPort::cut(const std::vector<std::string>& names) {
    bool all = !names.empty();
    // device_command comes before && so every device is tried even after one fails; the result is
    // true only when the list is non-empty and each command succeeded.
    for (const auto& name : names) all = device_command("disconnect", name) && all;
    return all;
}

bool NmcliAdapterPort::restore(const std::vector<std::string>& names) {
    // As on Windows: a restore counts when at least one device came back.
    bool any = false;
    // The call comes first in the || so a success does not skip the remaining devices; an empty
    // list returns false.
    for (const auto& name : names) any = device_command("connect", name) || any;
    return any;
}

std::unique_ptr<NetworkAdapterPort> make_network_adapter_port(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<NmcliAdapterPort>(std::move(runner));
}

}  // namespace tovrin::platform
