#pragma once
// The network devices window's rules: the devices the system's neighbour cache knows (no
// active scan), and the TCP test of chosen ports on one of them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/ports/neighbour_table.h"
#include "core/ports/process_runner.h"
#include "core/ports/tcp_connector.h"
#include "core/tools/advanced_tools.h"

namespace tovrin::extra_tools {

inline constexpr std::string_view DEVICE_DETECTED = "Détecté";
inline constexpr double NEIGHBOUR_TIMEOUT_S = 12;
inline constexpr double PORT_TIMEOUT_S = 0.45;
inline constexpr std::size_t MAX_TESTED_PORTS = 20;
inline constexpr std::string_view DEFAULT_PORTS = "80,443";

inline constexpr std::string_view NETWORK_READY = "Prêt.";
inline constexpr std::string_view NETWORK_DISCOVERING = "Détection en cours…";
inline constexpr std::string_view PORTS_TESTING = "Test des ports en cours…";
inline constexpr std::string_view PORT_TEST_TITLE = "Test de ports";
inline constexpr std::string_view PORT_RESULT_TITLE = "Résultat du test de ports";
inline constexpr std::string_view SELECT_DEVICE_FIRST = "Sélectionnez d’abord un appareil dans la liste.";
inline constexpr std::string_view INVALID_PORT_LIST = "Liste de ports invalide.";
inline constexpr std::string_view PORT_OPEN = "ouvert";
inline constexpr std::string_view PORT_CLOSED = "fermé ou filtré";

struct DeviceRow {
    std::string ip;
    std::string mac;  // hyphen-separated, as Windows' arp prints it
    std::string state = std::string(DEVICE_DETECTED);
    bool operator==(const DeviceRow&) const = default;
};

// Windows' "arp -a": a line whose first field has exactly three dots and whose second holds a
// hyphen is a device, whatever the language of the headings around it.
std::vector<DeviceRow> parse_arp_output(std::string_view out);
// iproute2's "ip -j neigh": the IPv4 entries that have a link-layer address, in order; none
// when the text is not that JSON.
std::optional<std::vector<DeviceRow>> parse_ip_neigh_json(std::string_view out);
// The kernel's /proc/net/arp table: the complete entries after the heading line.
std::vector<DeviceRow> parse_proc_net_arp(std::string_view text);

// The program that lists the neighbour cache: "arp -a" on Windows (arp.exe in system_root's
// System32; its bare name only while the Windows folder is unknown), "ip -j neigh" elsewhere.
std::vector<std::string> neighbour_argv(Host host, std::string_view system_root = {});
// The devices of the neighbour cache. Linux falls back to kernel_table when ip is missing or
// answers nothing readable. Throws std::runtime_error whose what() is the failure as the
// window shows it (French).
std::vector<DeviceRow> discover_devices(ProcessRunner& runner, Host host,
                                        const std::filesystem::path& kernel_table = "/proc/net/arp",
                                        std::string_view system_root = {});
// The entries of table when it reads them (one row each, detected), else as above.
std::vector<DeviceRow> discover_devices(NeighbourTable* table, ProcessRunner& runner, Host host,
                                        std::string_view system_root = {});
// "{count} appareil(s) détecté(s)."
std::string devices_found_status(std::size_t count);

// The port field: pieces between commas, trimmed, empty ones skipped, each a decimal port
// 1-65535 (an optional sign allowed); none when a piece is anything else.
std::optional<std::vector<int>> parse_port_list(std::string_view field);

struct PortResult {
    int port = 0;
    bool open = false;
    bool operator==(const PortResult&) const = default;
};
// The first MAX_TESTED_PORTS ports, all at once (one connection a port, so the whole test
// takes about one time-out), results in list order, repeats included.
std::vector<PortResult> test_ports(TcpConnector& tcp, const std::string& ip, const std::vector<int>& ports,
                                   double timeout_s = PORT_TIMEOUT_S);
// "Port {port} : {state}" lines joined by line feeds.
std::string port_report(const std::vector<PortResult>& results);
// "Appareil : {ip}", a blank line, the report.
std::string port_result_message(const std::string& ip, const std::vector<PortResult>& results);
// "Test terminé pour {ip}."
std::string port_test_done_status(const std::string& ip);

}  // namespace tovrin::extra_tools
