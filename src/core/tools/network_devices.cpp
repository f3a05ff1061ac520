#include "core/tools/network_devices.h"

#include "core/app/bounded_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/app/log.h"
#include "core/programs/elevated_runner.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"
#include "core/programs/hidden_process.h"

namespace tovrin::extra_tools {

namespace {

// A neighbour table file is a few lines a device; anything larger is not one.
constexpr std::size_t MAX_KERNEL_TABLE_BYTES = std::size_t{4} << 20;
constexpr int MAX_NEIGH_JSON_DEPTH = 16;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool has_three_dots(std::string_view field) { return std::count(field.begin(), field.end(), '.') == 3; }

std::string hyphenated(std::string_view mac) {
    std::string out(mac);
    std::replace(out.begin(), out.end(), ':', '-');
    return out;
}

std::optional<std::string> read_bounded(const std::filesystem::path& path) {
    return read_file_bounded(path, MAX_KERNEL_TABLE_BYTES);
}

}  // namespace

std::vector<DeviceRow> parse_arp_output(std::string_view out) {
    std::vector<DeviceRow> rows;
    for (std::string_view line : split_lines(out)) {
        const auto f = fields_of(line);
        if (f.size() < 3 || !has_three_dots(f[0]) || f[1].find('-') == std::string_view::npos) continue;
        rows.push_back({std::string(f[0]), std::string(f[1])});
    }
    return rows;
}

std::optional<std::vector<DeviceRow>> parse_ip_neigh_json(std::string_view out) {
    const nlohmann::json doc = parse_outside_json(out, MAX_NEIGH_JSON_DEPTH);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<DeviceRow> rows;
    for (const auto& entry : doc) {
        if (!entry.is_object()) continue;
        const auto dst = entry.find("dst");
        const auto lladdr = entry.find("lladdr");
        if (dst == entry.end() || lladdr == entry.end() || !dst->is_string() || !lladdr->is_string()) continue;
        const auto& ip = dst->get_ref<const std::string&>();
        const auto& mac = lladdr->get_ref<const std::string&>();
        // IPv6 neighbours have no dots; incomplete and failed entries have no address.
        if (!has_three_dots(ip) || mac.empty()) continue;
        rows.push_back({ip, hyphenated(mac)});
    }
    return rows;
}

std::vector<DeviceRow> parse_proc_net_arp(std::string_view text) {
    std::vector<DeviceRow> rows;
    const auto lines = split_lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto f = fields_of(lines[i]);
        if (f.size() < 4 || !has_three_dots(f[0])) continue;
        // ATF_COM (0x2): the entry has a hardware address; without it the address is zeros.
        unsigned flags = 0;
        std::string_view hex = f[2];
        if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.remove_prefix(2);
        const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), flags, 16);
        if (ec != std::errc() || end != hex.data() + hex.size() || (flags & 0x2u) == 0) continue;
        rows.push_back({std::string(f[0]), hyphenated(f[3])});
    }
    return rows;
}

std::vector<std::string> neighbour_argv(Host host, std::string_view system_root) {
    if (host == Host::windows) return {system_root.empty() ? "arp" : system32_file(system_root, "arp.exe"), "-a"};
    return {"ip", "-j", "neigh"};
}

std::vector<DeviceRow> discover_devices(ProcessRunner& runner, Host host, const std::filesystem::path& kernel_table,
                                        std::string_view system_root) {
    if (host == Host::windows) {
        try {
            return parse_arp_output(run_hidden(runner, neighbour_argv(host, system_root), NEIGHBOUR_TIMEOUT_S).out);
        } catch (const ProcessError& e) {
            throw std::runtime_error(process_error_text(e, Language::fr));
        }
    }
    std::string failure;
    try {
        const RunResult r = run_hidden(runner, neighbour_argv(host), NEIGHBOUR_TIMEOUT_S);
        if (r.exit_code == 0) {
            if (auto rows = parse_ip_neigh_json(r.out)) return std::move(*rows);
            failure = "ip: unreadable answer";
        } else {
            const std::string err = trim(r.err);
            failure = err.empty() ? "ip: exit code " + std::to_string(r.exit_code) : err;
        }
    } catch (const ProcessError& e) {
        failure = process_error_text(e, Language::fr);
    }
    if (const auto table = read_bounded(kernel_table)) return parse_proc_net_arp(*table);
    throw std::runtime_error(failure);
}

std::vector<DeviceRow> discover_devices(NeighbourTable* table, ProcessRunner& runner, Host host,
                                        std::string_view system_root) {
    if (table) {
        if (auto entries = table->read_neighbours()) {
            std::vector<DeviceRow> rows;
            rows.reserve(entries->size());
            for (NeighbourEntry& e : *entries) rows.push_back({std::move(e.ip), std::move(e.mac)});
            return rows;
        }
    }
    return discover_devices(runner, host, "/proc/net/arp", system_root);
}

std::string devices_found_status(std::size_t count) { return std::to_string(count) + " appareil(s) détecté(s)."; }

std::optional<std::vector<int>> parse_port_list(std::string_view field) {
    std::vector<int> ports;
    std::size_t start = 0;
    while (start <= field.size()) {
        const std::size_t comma = std::min(field.find(',', start), field.size());
        const std::string piece = trim(field.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        std::string_view digits = piece;
        bool negative = false;
        if (digits.front() == '+' || digits.front() == '-') {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // A number that is not a TCP port (0, negative, past 65535, however long) is refused
        // like any other bad piece rather than tried.
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
        digits.remove_prefix(first);
        if (negative || digits.size() > 5) return std::nullopt;
        int value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (value < 1 || value > 65535) return std::nullopt;
        ports.push_back(value);
    }
    return ports;
}

std::vector<PortResult> test_ports(TcpConnector& tcp, const std::string& ip, const std::vector<int>& ports,
                                   double timeout_s) {
    const std::size_t count = std::min(ports.size(), MAX_TESTED_PORTS);
    std::vector<PortResult> results(count);
    std::vector<std::thread> pool;
    pool.reserve(count);
    auto probe = [&tcp, &ip, &results, timeout_s](std::size_t i) {
        try {
            results[i].open = tcp.connects(ip, results[i].port, timeout_s);
        } catch (...) {
            log_exception(LogLevel::warning, "network_devices", "a port test");
            results[i].open = false;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        results[i].port = ports[i];
        try {
            pool.emplace_back(probe, i);
        } catch (const std::system_error&) {
            log_exception(LogLevel::warning, "network_devices", "starting a port test thread");
            probe(i);  // no thread to be had: this one waits its turn
        }
    }
    for (std::thread& t : pool) t.join();
    return results;
}

std::string port_report(const std::vector<PortResult>& results) {
    std::string out;
    for (const PortResult& r : results) {
        if (!out.empty()) out += '\n';
        out += "Port " + std::to_string(r.port) + " : " + std::string(r.open ? PORT_OPEN : PORT_CLOSED);
    }
    return out;
}

std::string port_result_message(const std::string& ip, const std::vector<PortResult>& results) {
    return "Appareil : " + ip + "\n\n" + port_report(results);
}

std::string port_test_done_status(const std::string& ip) { return "Test terminé pour " + ip + "."; }

}  // namespace tovrin::extra_tools
