// network: the IP configuration window's adapters and the network devices window's table.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/verbs.h"
#include "core/tools/ip_config.h"
#include "core/text/utf8.h"
#include "core/tools/network_devices.h"

namespace tovrin::cli {

namespace {

// An empty vector gives an empty array, not null, so a consumer can tell "none" from "unreadable".
nlohmann::ordered_json text_list(const std::vector<std::string>& values) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& value : values) list.push_back(value);
    return list;
}

// The export's lines with plain line feeds, as everything else on the console.
std::string with_line_feeds(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    // Only a carriage return directly followed by a line feed is dropped: "a\r\nb" becomes "a\nb",
    // while a lone "\r" or one at the very end is kept.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

}  // namespace

// The adapters and the neighbours are read independently. One failing still prints the other, but
// the status becomes EXIT_UNREADABLE with one problem line per failure.
VerbOutput run_network(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    const Language lang = context.lang;
    std::optional<std::vector<IpAdapter>> adapters;
    std::string adapters_error;
    try {
        // With no port, the read fails with a fixed message before any null pointer is used.
        if (!ports.ip_config) throw IpConfigError("this build reads no IP configuration");
        adapters = ports.ip_config->collect_ip_configuration();
    } catch (const std::exception& e) {
        adapters_error = e.what();
    }
    std::optional<std::vector<extra_tools::DeviceRow>> devices;
    std::string devices_error;
    try {
        // The neighbour table is tried first. A table answering an empty list counts as read and
        // skips discovery; only a missing port or nullopt falls back to starting programs through
        // the runner.
        if (ports.neighbours) {
            if (auto entries = ports.neighbours->read_neighbours()) {
                devices.emplace();
                for (auto& entry : *entries) devices->push_back({std::move(entry.ip), std::move(entry.mac)});
            }
        }
        if (!devices) {
            if (!ports.runner) throw std::runtime_error("this build starts no program");
            devices = extra_tools::discover_devices(*ports.runner, ports.host, ports.kernel_neighbour_table,
                                                    ports.system_root);
        }
    } catch (const std::exception& e) {
        // Any throw, even after emplace, leaves no partial list, so the neighbours are then
        // reported as unreadable.
        devices.reset();
        devices_error = e.what();
    }

    VerbOutput output;
    if (!adapters) output.problem = "network: the IP configuration could not be read: " + adapters_error;
    if (!devices) {
        // Both failures stay in the one problem string, one per line.
        if (!output.problem.empty()) output.problem += "\n";
        output.problem += "network: the neighbour devices could not be read: " + devices_error;
    }
    output.status = output.problem.empty() ? EXIT_OK : EXIT_UNREADABLE;

    // The JSON always has all four keys. A section that could not be read is null and its _error
    // key holds the message; otherwise the _error key is null.
    if (context.request.json) {
        auto json = json_head("network");
        if (adapters) {
            auto list = nlohmann::ordered_json::array();
            for (const auto& adapter : *adapters) {
                nlohmann::ordered_json item;
                item["description"] = adapter.description;
                item["mac"] = adapter.mac;
                item["dhcp"] = adapter.dhcp;
                item["ipv4"] = text_list(adapter.ipv4);
                item["ipv6"] = text_list(adapter.ipv6);
                item["gateway"] = text_list(adapter.gateway);
                item["dns"] = text_list(adapter.dns);
                list.push_back(std::move(item));
            }
            json["adapters"] = std::move(list);
        } else {
            json["adapters"] = nullptr;
        }
        json["adapters_error"] = adapters ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(adapters_error);
        if (devices) {
            auto list = nlohmann::ordered_json::array();
            for (const auto& device : *devices) {
                nlohmann::ordered_json item;
                item["ip"] = device.ip;
                item["mac"] = device.mac;
                list.push_back(std::move(item));
            }
            json["neighbours"] = std::move(list);
        } else {
            json["neighbours"] = nullptr;
        }
        json["neighbours_error"] = devices ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(devices_error);
        output.text = json_text(json);
        return output;
    }

    // The clock is read only for the text output. Without a local_now port the export gets a
    // default LocalTime.
    const LocalTime now = ports.local_now ? ports.local_now() : LocalTime{};
    // The export is decoded lossily after its CRLFs become line feeds, so invalid bytes cannot
    // reach the console.
    if (adapters) output.text = decode_utf8_lossy(with_line_feeds(format_ip_configuration_text(*adapters, lang, now)));
    else output.text = std::string(pick(lang, "Configuration IP illisible : ", "IP configuration unreadable: ")) +
                       cell_text(adapters_error);
    // The export ends without a line break.
    output.text += "\n\n" + std::string(pick(lang, "Appareils du réseau", "Network devices")) + "\n";
    // Three cases: unreadable gives the message, an empty cache gives a sentence, otherwise a
    // two-column table follows the heading.
    if (!devices) {
        output.text += std::string(pick(lang, "Illisibles : ", "Unreadable: ")) + cell_text(devices_error) + "\n";
    } else if (devices->empty()) {
        output.text += std::string(pick(lang, "Aucun appareil dans le cache du système.\n",
                                        "No device in the system's neighbour cache.\n"));
    } else {
        std::vector<std::vector<std::string>> rows;
        for (const auto& device : *devices) rows.push_back({device.ip, device.mac});
        output.text += table_text({{pick(lang, "Adresse IP", "IP address")}, {pick(lang, "Adresse MAC", "MAC address")}},
                                  rows);
    }
    return output;
}

}  // namespace tovrin::cli
