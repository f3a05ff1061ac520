/*
 * Gathers each network adapter's addresses, gateways, DNS servers and DHCP state into IpAdapter
 * records from JSON. On Windows a PowerShell script prints the enabled adapter configurations. On
 * Linux, address and route listings with ifname, addr_info and dst fields are merged by device
 * name. Both paths go through parse_strict, where empty output means no adapters but unparsable
 * output throws IpConfigError. Both also go through as_objects, which accepts one object or an
 * array. Small text parsers take DNS servers from resolvectl output or resolv.conf and detect an
 * nmcli DHCPv4 lease; the rest formats adapters as CRLF text and names and writes the export file.
 */
#include "core/text/json_member.h"
#include "core/tools/ip_config.h"

#include <algorithm>

#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"

namespace tovrin {

namespace {

constexpr std::string_view NOT_JSON = "réponse JSON illisible";

// Strings come out without quotes; numbers, booleans and anything else as compact JSON text, so 5
// gives "5".
std::string value_text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// Whatever json_text yields nothing for reads as an empty string.
std::string member_text(const nlohmann::json& object, std::string_view name) {
    return json_text(object, name).value_or(std::string());
}

// Anything json_bool does not read as a boolean counts as false, so a missing DHCPEnabled means
// DHCP off.
bool member_true(const nlohmann::json& object, std::string_view name) { return json_bool(object, name).value_or(false); }

// Unreadable output fails instead of passing for "no adapter".
nlohmann::json parse_strict(std::string_view output) {
    std::string text = trim(output);
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    // After the BOM prefix is dropped, the text is trimmed again, so whitespace between the prefix
    // and the JSON does not count as content.
    if (text.starts_with(BOM)) text = trim(std::string_view(text).substr(BOM.size()));
    // Empty output is a valid "none": an empty array, which as_objects turns into no items.
    if (text.empty()) return nlohmann::json::array();
    nlohmann::json value = parse_outside_json(text);
    // A discarded value marks a parse failure here; it becomes an error instead of an empty
    // adapter list.
    if (value.is_discarded()) throw IpConfigError(std::string(NOT_JSON));
    return value;
}

// A lone object becomes a one-item list. In an array, elements that are not objects are dropped;
// any other value gives nothing.
std::vector<nlohmann::json> as_objects(const nlohmann::json& value) {
    std::vector<nlohmann::json> items;
    if (value.is_object()) items.push_back(value);
    if (value.is_array())
        for (const auto& element : value)
            if (element.is_object()) items.push_back(element);
    return items;
}

// Keeps first-seen order and ignores empty strings and repeats: adding "a", "", "a", "b" gives a,
// b.
void add_unique(std::vector<std::string>& list, std::string value) {
    if (value.empty() || std::find(list.begin(), list.end(), value) != list.end()) return;
    list.push_back(std::move(value));
}

// True only when the link's flags array holds exactly this string; a missing flags member, or one
// that is not an array, reads as no flags.
bool has_flag(const nlohmann::json& link, std::string_view flag) {
    const nlohmann::json* flags = json_member(link, "flags");
    if (!flags || !flags->is_array()) return false;
    return std::any_of(flags->begin(), flags->end(), [flag](const nlohmann::json& f) { return f.is_string() && f == flag; });
}

// Default routes by device, a multipath route giving each of its hops.
void add_gateways(std::string_view routes_json, std::map<std::string, std::vector<std::string>>& by_device) {
    nlohmann::json routes;
    try {
        // Route output that cannot be parsed adds no gateways instead of failing the whole
        // collection; only the address listing is strict.
        routes = parse_strict(routes_json);
    } catch (const IpConfigError&) {
        return;
    }
    for (const nlohmann::json& route : as_objects(routes)) {
        const std::string dst = member_text(route, "dst");
        // Only default routes: a missing dst or "default" counts, and any other destination is
        // skipped.
        if (!dst.empty() && dst != "default") continue;
        // The route itself is the first hop, so a plain route and each nexthops entry are treated
        // alike. A multipath default with hops on two devices gives each device its gateway.
        std::vector<nlohmann::json> hops{route};
        if (const nlohmann::json* nexthops = json_member(route, "nexthops"))
            for (const nlohmann::json& hop : as_objects(*nexthops)) hops.push_back(hop);
        for (const nlohmann::json& hop : hops) {
            const std::string device = member_text(hop, "dev");
            const std::string gateway = member_text(hop, "gateway");
            // A hop with no gateway still creates the device's entry, left empty.
            if (!device.empty()) add_unique(by_device[device], gateway);
        }
    }
}

// Splits on runs of spaces and tabs only; other whitespace stays inside words. " a\tb  c" gives a,
// b, c.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// Zero-pads to two digits, so 7 gives "07"; 10 and above pass through unchanged.
std::string two(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// Null or missing gives an empty list, a single value a one-item list, and an array its non-null
// elements as text. ["x", null] gives one item.
std::vector<std::string> as_list(const nlohmann::json* value) {
    std::vector<std::string> out;
    if (!value || value->is_null()) return out;
    if (!value->is_array()) {
        out.push_back(value_text(*value));
        return out;
    }
    for (const auto& entry : *value)
        if (!entry.is_null()) out.push_back(value_text(entry));
    return out;
}

// Sets UTF-8 console output so non-ASCII adapter names survive. -ErrorAction Stop turns a failed
// query into an error rather than an empty list. Each address field is wrapped in @() so a single
// value still prints as an array, and -Compress prints one line.
std::string ip_config_script() {
    return "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"
           "$items = Get-CimInstance Win32_NetworkAdapterConfiguration -Filter \"IPEnabled=True\" -ErrorAction Stop | "
           "ForEach-Object {\n"
           "    [PSCustomObject]@{\n"
           "        Description = [string]$_.Description\n"
           "        MACAddress = [string]$_.MACAddress\n"
           "        DHCPEnabled = [bool]$_.DHCPEnabled\n"
           "        IPAddress = @($_.IPAddress)\n"
           "        DefaultIPGateway = @($_.DefaultIPGateway)\n"
           "        DNSServerSearchOrder = @($_.DNSServerSearchOrder)\n"
           "    }\n"
           "}\n"
           "@($items) | ConvertTo-Json -Depth 4 -Compress";
}

// The non-interactive, policy and time-out settings travel in PowerShellCall; powershell_argv
// turns them into arguments.
PowerShellCall ip_config_call(std::string program) {
    PowerShellCall call;
    call.program = std::move(program);
    call.script = ip_config_script();
    call.non_interactive = true;
    call.bypass_policy = true;
    call.timeout_seconds = IP_CONFIG_TIMEOUT_SECONDS;
    return call;
}

// Missing fields read as empty or false, so every object becomes an adapter, even one with no
// addresses.
std::vector<IpAdapter> ip_adapters_from_json(std::string_view output) {
    std::vector<IpAdapter> adapters;
    for (const nlohmann::json& item : as_objects(parse_strict(output))) {
        IpAdapter adapter;
        adapter.description = member_text(item, "Description");
        adapter.mac = member_text(item, "MACAddress");
        adapter.dhcp = member_true(item, "DHCPEnabled");
        // An IPv4-mapped IPv6 address holds both and belongs to both lists.
        for (const std::string& address : as_list(json_member(item, "IPAddress"))) {
            if (address.find('.') != std::string::npos) adapter.ipv4.push_back(address);
            if (address.find(':') != std::string::npos) adapter.ipv6.push_back(address);
        }
        adapter.gateway = as_list(json_member(item, "DefaultIPGateway"));
        adapter.dns = as_list(json_member(item, "DNSServerSearchOrder"));
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::vector<IpAdapter> ip_adapters_from_run(const RunResult& result) {
    // The checks run in order: not started, timed out, non-zero exit, truncated output. Only a
    // complete run with a clean exit reaches the JSON parser, so a truncated prefix is never taken
    // for the full list.
    if (!result.started)
        throw IpConfigError(result.error_text.empty() ? std::string("PowerShell introuvable") : trim(result.error_text));
    if (result.timed_out)
        throw IpConfigError("PowerShell n’a pas répondu en " + std::to_string(int(IP_CONFIG_TIMEOUT_SECONDS)) + " s");
    if (result.exit_code != 0) throw IpConfigError(powershell_outcome(result, "PowerShell error").message);
    if (result.out_truncated) throw IpConfigError("sortie trop longue");
    return ip_adapters_from_json(result.out);
}

std::vector<IpAdapter> PowerShellIpConfigSource::collect_ip_configuration() {
    PowerShellCall call = ip_config_call(powershell_);
    RunOptions options;
    options.timeout_seconds = call.timeout_seconds;
    options.max_output_bytes = IP_CONFIG_MAX_OUTPUT_BYTES;
    // The output cap in options is what lets the runner report out_truncated.
    return ip_adapters_from_run(runner_->run(powershell_argv(call), options));
}

std::vector<IpAdapter> ip_adapters_from_kernel(std::string_view addresses_json, std::string_view routes4_json,
                                               std::string_view routes6_json) {
    // Both route listings are gathered first, IPv4 then IPv6, into one map by device. An adapter's
    // gateway list therefore holds its IPv4 gateways before its IPv6 ones.
    std::map<std::string, std::vector<std::string>> gateways;
    add_gateways(routes4_json, gateways);
    add_gateways(routes6_json, gateways);
    std::vector<IpAdapter> adapters;
    for (const nlohmann::json& link : as_objects(parse_strict(addresses_json))) {
        // Loopback links, found by link_type or by flag, are skipped, and so is any link without
        // the UP flag.
        if (member_text(link, "link_type") == "loopback" || has_flag(link, "LOOPBACK") || !has_flag(link, "UP")) continue;
        IpAdapter adapter;
        adapter.description = member_text(link, "ifname");
        adapter.mac = member_text(link, "address");
        if (const nlohmann::json* addresses = json_member(link, "addr_info")) {
            for (const nlohmann::json& address : as_objects(*addresses)) {
                const std::string family = member_text(address, "family");
                const std::string local = member_text(address, "local");
                if (local.empty()) continue;
                if (family == "inet") {
                    adapter.ipv4.push_back(local);
                    // DHCP is set when any IPv4 address is marked dynamic; IPv6 addresses never
                    // set it, and dns stays empty here.
                    if (member_true(address, "dynamic")) adapter.dhcp = true;
                } else if (family == "inet6") {
                    adapter.ipv6.push_back(local);
                }
            }
        }
        // The gateway match is by interface name, which is stored in description.
        if (auto it = gateways.find(adapter.description); it != gateways.end()) adapter.gateway = it->second;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::map<std::string, std::vector<std::string>> resolvectl_dns_servers(std::string_view output) {
    // Keys are interface names, and the Global line's servers go under the empty-string key.
    // Repeated lines for the same link append without duplicates.
    std::map<std::string, std::vector<std::string>> servers;
    for (std::string_view line : split_lines(output)) {
        // Dropping a trailing CR makes CRLF output parse the same as LF output.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string name;
        std::string_view rest;
        if (line.starts_with("Global:")) {
            // 7 is the length of "Global:".
            rest = line.substr(7);
        } else if (line.starts_with("Link ")) {
            // "Link 2 (eth0): ..."; interface names hold no ':'.
            const std::size_t open = line.find(" (");
            const std::size_t close = open == std::string_view::npos ? open : line.find("):", open);
            if (close == std::string_view::npos) continue;
            // "Link 2 (eth0): x y" gives name eth0 and rest " x y". A line missing " (" or "):" is
            // skipped.
            name = std::string(line.substr(open + 2, close - open - 2));
            rest = line.substr(close + 2);
        } else {
            continue;
        }
        // The entry is created even when rest has no words, so a link listed without servers
        // appears with an empty list.
        auto& list = servers[name];
        for (std::string& server : words(rest)) add_unique(list, std::move(server));
    }
    return servers;
}

std::vector<std::string> resolv_conf_nameservers(std::string_view text) {
    std::vector<std::string> servers;
    for (std::string_view line : split_lines(text)) {
        const auto fields = words(trim(line));
        // Only lines whose first word is nameserver count; their second word is taken, later words
        // are ignored and repeats are dropped.
        if (fields.size() >= 2 && fields[0] == "nameserver") add_unique(servers, fields[1]);
    }
    return servers;
}

bool nmcli_holds_dhcp4_lease(std::string_view output) {
    for (std::string_view line : split_lines(output))
        if (trim(line).starts_with("DHCP4.OPTION")) return true;
    return false;
}

// Separates values with a bullet that has two spaces on each side; an empty list shows "-".
std::string ip_list_text(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& value : values) {
        if (!out.empty()) out += "  \u2022  ";
        out += value;
    }
    return out.empty() ? "-" : out;
}

std::string ip_adapter_description(const IpAdapter& adapter, Language lang) {
    // Falls back to the translated ip_adapter label when the adapter has no name.
    return adapter.description.empty() ? t(lang, "ip_adapter") : adapter.description;
}

std::string ip_adapter_count_text(std::size_t count, Language lang) {
    const std::string n = std::to_string(count);
    // The singular is used only for exactly 1; zero takes the plural.
    if (lang == Language::fr) return n + (count == 1 ? " carte réseau détectée" : " cartes réseau détectées");
    return n + (count == 1 ? " network adapter detected" : " network adapters detected");
}

// The header is the app name and window title, then the time as dd/mm/yyyy hh:mm:ss, then a rule
// of 68 '='. Each adapter follows a blank line and is numbered from 1; the lines are joined with
// CRLF, with no trailing line break.
std::string format_ip_configuration_text(const std::vector<IpAdapter>& adapters, Language lang, const LocalTime& now) {
    const auto joined = [](const std::vector<std::string>& values) {
        std::string out;
        for (const std::string& value : values) out += (out.empty() ? "" : ", ") + value;
        return out.empty() ? std::string("-") : out;
    };
    std::vector<std::string> lines;
    lines.push_back(std::string(APP_NAME) + " - " + t(lang, "ip_window_title"));
    lines.push_back(two(now.day) + "/" + two(now.month) + "/" + std::to_string(now.year) + " " + two(now.hour) + ":" +
                    two(now.minute) + ":" + two(now.second));
    lines.push_back(std::string(68, '='));
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const IpAdapter& a = adapters[i];
        lines.emplace_back();
        lines.push_back(t(lang, "ip_adapter") + " " + std::to_string(i + 1) + " : " + ip_adapter_description(a, lang));
        lines.push_back(t(lang, "ip_ipv4") + " : " + joined(a.ipv4));
        lines.push_back(t(lang, "ip_ipv6") + " : " + joined(a.ipv6));
        lines.push_back(t(lang, "ip_gateway") + " : " + joined(a.gateway));
        lines.push_back(t(lang, "ip_dns") + " : " + joined(a.dns));
        lines.push_back(t(lang, "ip_dhcp") + " : " + t(lang, a.dhcp ? "ip_enabled" : "ip_disabled"));
        lines.push_back(t(lang, "ip_mac") + " : " + (a.mac.empty() ? std::string("-") : a.mac));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::string ip_export_file_name(const LocalTime& now) {
    // Year, month, day, then hour and minute, zero-padded, so the names sort in time order.
    // Seconds are left out, so two exports in the same minute get the same name.
    return "Tovrin_Configuration_IP_" + std::to_string(now.year) + two(now.month) + two(now.day) + "_" + two(now.hour) +
           two(now.minute) + ".txt";
}

std::optional<std::string> write_ip_export(const std::filesystem::path& target, std::string_view text,
                                           const FileReplacer& replace) {
    return write_file_replacing(target, text, replace);
}

}  // namespace tovrin
