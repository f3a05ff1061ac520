#include "platform/linux/network_adapters_linux.h"

#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/monitoring/internet_control.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

// A device list is a few lines; anything past this is not one.
constexpr std::size_t MAX_NMCLI_OUTPUT_BYTES = 64 * 1024;

// "connected (externally)" is a device set up outside NetworkManager that is up all the same.
bool is_connected(std::string_view state) { return state == "connected" || state.starts_with("connected ("); }

}  // namespace

std::vector<std::string> nmcli_terse_fields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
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

std::vector<std::string> NmcliAdapterPort::active_adapters() {
    std::vector<std::string> names;
    try {
        RunOptions options;
        options.timeout_seconds = ADAPTER_READ_TIMEOUT_S;
        options.max_output_bytes = MAX_NMCLI_OUTPUT_BYTES;
        const std::string out = decode_utf8_lossy(
            check_output_hidden(*runner_, {"nmcli", "-t", "-f", "DEVICE,TYPE,STATE", "device"}, options));
        for (std::string_view line : split_lines(out)) {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const auto fields = nmcli_terse_fields(line);
            if (fields.size() != 3 || fields[0].empty()) continue;
            if ((fields[1] == "ethernet" || fields[1] == "wifi") && is_connected(fields[2])) names.push_back(fields[0]);
        }
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "reading the adapters with nmcli");
        return {};
    }
    return names;
}

bool NmcliAdapterPort::device_command(const char* verb, const std::string& device) {
    try {
        RunOptions options;
        options.capture = false;
        options.timeout_seconds = ADAPTER_CHANGE_TIMEOUT_S;
        const RunResult result = run_hidden(*runner_, {"nmcli", "device", verb, device}, options);
        return result.exit_code == 0;
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "changing an adapter with nmcli");
        return false;  // nmcli missing or timed out
    }
}

bool NmcliAdapterPort::cut(const std::vector<std::string>& names) {
    bool all = !names.empty();
    for (const auto& name : names) all = device_command("disconnect", name) && all;
    return all;
}

bool NmcliAdapterPort::restore(const std::vector<std::string>& names) {
    // As on Windows: a restore counts when at least one device came back.
    bool any = false;
    for (const auto& name : names) any = device_command("connect", name) || any;
    return any;
}

std::unique_ptr<NetworkAdapterPort> make_network_adapter_port(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<NmcliAdapterPort>(std::move(runner));
}

}  // namespace tovrin::platform
