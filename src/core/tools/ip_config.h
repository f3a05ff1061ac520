#pragma once
// The IP configuration window's rules: the adapter records read from PowerShell's CIM query
// or from the Linux kernel's own listings, the texts shown for them, and the text export.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/app/language.h"
#include "core/programs/powershell.h"
#include "core/ports/clock.h"
#include "core/ports/file_replace.h"
#include "core/ports/ip_config_source.h"
#include "core/ports/process_runner.h"

namespace tovrin {

inline constexpr double IP_CONFIG_TIMEOUT_SECONDS = 12;
// A few adapters' JSON; anything past this is not an answer.
inline constexpr std::size_t IP_CONFIG_MAX_OUTPUT_BYTES = std::size_t{4} << 20;

// A missing or null value gives nothing; an array its entries as text, nulls skipped; any
// other value one entry.
std::vector<std::string> as_list(const nlohmann::json* value);

// The Win32_NetworkAdapterConfiguration query, one statement a line.
std::string ip_config_script();
PowerShellCall ip_config_call(std::string program = "powershell.exe");

// The records of ConvertTo-Json's answer: one object counts as a list of one, non-objects
// are skipped. Throws IpConfigError when the answer is not JSON.
std::vector<IpAdapter> ip_adapters_from_json(std::string_view output);
// The whole outcome of the query's run; every failure throws IpConfigError with its text.
std::vector<IpAdapter> ip_adapters_from_run(const RunResult& result);

class PowerShellIpConfigSource final : public IpConfigSource {
public:
    explicit PowerShellIpConfigSource(std::shared_ptr<ProcessRunner> runner, std::string powershell = "powershell.exe")
        : runner_(std::move(runner)), powershell_(std::move(powershell)) {}
    std::vector<IpAdapter> collect_ip_configuration() override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::string powershell_;
};

// Linux: one adapter per interface that is up and not the loopback, from `ip -j address`,
// with the default routes of `ip -j -4 route show default` and `ip -j -6 route show default`
// as gateways; DHCP where an IPv4 address is dynamic (the caller may know better). Throws
// IpConfigError when the address listing is not JSON. Each record's description is the
// interface name.
std::vector<IpAdapter> ip_adapters_from_kernel(std::string_view addresses_json, std::string_view routes4_json,
                                               std::string_view routes6_json);

// `resolvectl dns`: the servers of each link by interface name, the global ones under "".
std::map<std::string, std::vector<std::string>> resolvectl_dns_servers(std::string_view output);
// The nameserver lines of a resolv.conf, in order.
std::vector<std::string> resolv_conf_nameservers(std::string_view text);
// `nmcli -t -f DHCP4 device show DEV`: whether a DHCPv4 lease is held.
bool nmcli_holds_dhcp4_lease(std::string_view output);

// A value as shown and copied: the entries joined by "  •  ", or "-".
std::string ip_list_text(const std::vector<std::string>& values);
// The description, or the adapter label when none was given.
std::string ip_adapter_description(const IpAdapter& adapter, Language lang);
// "{count} carte(s) réseau détectée(s)" and its English form, 0 taking the plural.
std::string ip_adapter_count_text(std::size_t count, Language lang);

// The export: a title line, the date and time, a rule, then seven lines for each adapter
// after a blank one; lines joined by CR LF, none after the last.
std::string format_ip_configuration_text(const std::vector<IpAdapter>& adapters, Language lang, const LocalTime& now);
// "Tovrin_Configuration_IP_YYYYmmdd_HHMM.txt".
std::string ip_export_file_name(const LocalTime& now);
// Writes text as it is (UTF-8, no byte-order mark) through a temporary file in the same
// folder put in place by replace (a plain rename when empty); a failed write leaves the
// target as it was. Returns the system's reason on failure.
std::optional<std::string> write_ip_export(const std::filesystem::path& target, std::string_view text,
                                           const FileReplacer& replace);

}  // namespace tovrin
