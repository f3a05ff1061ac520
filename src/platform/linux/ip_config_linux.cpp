/*
 * Builds the machine's adapter list by running `ip -j address` through the injected ProcessRunner,
 * then the IPv4 and IPv6 default routes, then filling DNS servers from resolvectl or resolv.conf
 * and DHCP from nmcli. Only the address query can fail the whole collection (it throws
 * IpConfigError). The route, DNS and DHCP queries fall back quietly. Parsing of each tool's text
 * is left to the ip_config helpers; this file only decides which tool runs, in what order, and
 * which output is trusted.
 */
#include "platform/linux/ip_config_linux.h"

#include <fstream>
#include <iterator>

#include "core/text/strings.h"
#include "core/tools/ip_config.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

// The French message thrown on a timeout spells out "5 s", so it must change along with this
// value.
constexpr double TOOL_TIMEOUT_SECONDS = 5;
constexpr std::size_t MAX_RESOLV_CONF_BYTES = 64 * 1024;

RunResult run_tool(ProcessRunner& runner, const std::vector<std::string>& argv) {
    RunOptions options;
    options.timeout_seconds = TOOL_TIMEOUT_SECONDS;
    options.max_output_bytes = IP_CONFIG_MAX_OUTPUT_BYTES;
    return runner.run(argv, options);
}

// A run whose output was cut short counts as failed, so a partial JSON or text answer is never
// handed to a parser.
bool succeeded(const RunResult& result) {
    return result.started && !result.timed_out && result.exit_code == 0 && !result.out_truncated;
}

// Reads at most 64 KiB. A missing or unreadable file leaves gcount at 0, giving empty text and so
// no servers.
std::string read_bounded(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(MAX_RESOLV_CONF_BYTES, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::vector<IpAdapter> KernelIpConfigSource::collect_ip_configuration() {
    const RunResult addresses = run_tool(*runner_, {"ip", "-j", "address"});
    if (!addresses.started)
        throw IpConfigError("ip (iproute2) introuvable" +
                            (addresses.error_text.empty() ? std::string() : " : " + trim(addresses.error_text)));
    if (addresses.timed_out) throw IpConfigError("ip n’a pas répondu en 5 s");
    // A truncated address listing is thrown even with exit code 0. The message then falls back to
    // stderr or the exit code.
    if (addresses.exit_code != 0 || addresses.out_truncated) {
        const std::string err = trim(addresses.err);
        throw IpConfigError(err.empty() ? "ip : code de sortie " + std::to_string(addresses.exit_code) : err);
    }
    const RunResult routes4 = run_tool(*runner_, {"ip", "-j", "-4", "route", "show", "default"});
    const RunResult routes6 = run_tool(*runner_, {"ip", "-j", "-6", "route", "show", "default"});
    // A failed route query is passed as empty text rather than stopping the collection.
    std::vector<IpAdapter> adapters = ip_adapters_from_kernel(addresses.out, succeeded(routes4) ? routes4.out : "",
                                                              succeeded(routes6) ? routes6.out : "");

    // systemd-resolved knows the servers of each link; without it resolv.conf holds the
    // machine's servers, which every adapter uses.
    const RunResult resolved = run_tool(*runner_, {"resolvectl", "dns"});
    if (succeeded(resolved)) {
        const auto servers = resolvectl_dns_servers(resolved.out);
        // The entry under the empty name holds the global servers. A link whose own list is
        // missing or empty takes these instead; a link with neither keeps what the kernel parse
        // gave it.
        const auto global = servers.find("");
        for (IpAdapter& adapter : adapters) {
            const auto own = servers.find(adapter.description);
            if (own != servers.end() && !own->second.empty()) adapter.dns = own->second;
            else if (global != servers.end()) adapter.dns = global->second;
        }
    } else {
        // The same server list is copied onto every adapter.
        const auto servers = resolv_conf_nameservers(read_bounded(root_ / "etc" / "resolv.conf"));
        for (IpAdapter& adapter : adapters) adapter.dns = servers;
    }

    // NetworkManager tells whether a lease is held; an interface it does not manage keeps
    // the kernel's answer.
    bool nmcli_missing = false;
    // One nmcli run per named adapter. The first run that cannot start ends the loop, sparing a
    // doomed start per remaining adapter. A failed run leaves dhcp as the kernel parse set it.
    for (IpAdapter& adapter : adapters) {
        if (nmcli_missing) break;
        if (adapter.description.empty()) continue;
        const RunResult shown = run_tool(*runner_, {"nmcli", "-t", "-f", "DHCP4", "device", "show", adapter.description});
        if (!shown.started) nmcli_missing = true;
        if (succeeded(shown)) adapter.dhcp = nmcli_holds_dhcp4_lease(shown.out);
    }
    return adapters;
}

// Reads resolv.conf under the default root "/".
std::unique_ptr<IpConfigSource> make_ip_config_source(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<KernelIpConfigSource>(std::move(runner));
}

}  // namespace tovrin::platform
