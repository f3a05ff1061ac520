// The IP configuration records: PowerShell's JSON, the kernel's listings, the texts and the
// export file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/tools/ip_config.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using testing::exited;
using Strings = std::vector<std::string>;

// The leading byte-order mark and the trailing CRLF are skipped, and the escaped quotes in the
// description come out as plain quotes. The null inside the DNS array is dropped, leaving two
// servers of the three entries.
TEST(IpConfigJson, OneObjectAListNullsAndArraysOfOne) {
    // One object stands for a list of one; an IPv4-mapped address lands in both lists.
    auto one = ip_adapters_from_json(
        "\xEF\xBB\xBF {\"Description\":\"Intel(R) Ethernet \\\"I219-V\\\"\",\"MACAddress\":\"AA:BB:CC:DD:EE:FF\","
        "\"DHCPEnabled\":true,\"IPAddress\":[\"192.168.1.20\",\"fe80::1\",\"::ffff:10.0.0.1\"],"
        "\"DefaultIPGateway\":\"192.168.1.1\",\"DNSServerSearchOrder\":[\"1.1.1.1\",null,\"8.8.8.8\"]}\r\n");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].description, "Intel(R) Ethernet \"I219-V\"");
    EXPECT_EQ(one[0].mac, "AA:BB:CC:DD:EE:FF");
    EXPECT_TRUE(one[0].dhcp);
    EXPECT_EQ(one[0].ipv4, (Strings{"192.168.1.20", "::ffff:10.0.0.1"}));
    EXPECT_EQ(one[0].ipv6, (Strings{"fe80::1", "::ffff:10.0.0.1"}));
    EXPECT_EQ(one[0].gateway, Strings{"192.168.1.1"});
    EXPECT_EQ(one[0].dns, (Strings{"1.1.1.1", "8.8.8.8"}));

    // Nulls, empty texts and missing members are absent; a number is its text; non-objects skipped.
    auto list = ip_adapters_from_json(
        "[{\"Description\":\"\",\"MACAddress\":null,\"DHCPEnabled\":null,\"IPAddress\":null,"
        "\"DefaultIPGateway\":[],\"DNSServerSearchOrder\":null},42,\"x\",{\"IPAddress\":[\"10.0.0.2\"],"
        "\"DHCPEnabled\":false,\"DNSServerSearchOrder\":5}]");
    // The first object has every member null, empty or missing, so it equals a default IpAdapter.
    // 42 and "x" are not objects and add no record. The number 5 under DNS becomes the text "5".
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], IpAdapter{});
    EXPECT_EQ(list[1].ipv4, Strings{"10.0.0.2"});
    EXPECT_EQ(list[1].dns, Strings{"5"});

    // Empty text, bare whitespace with a byte-order mark, and a JSON null each mean no adapters.
    // Only text that is not JSON throws.
    EXPECT_TRUE(ip_adapters_from_json("").empty());
    EXPECT_TRUE(ip_adapters_from_json(" \xEF\xBB\xBF\r\n").empty());
    EXPECT_TRUE(ip_adapters_from_json("null").empty());
    EXPECT_THROW(ip_adapters_from_json("Get-CimInstance : Accès refusé"), IpConfigError);
}

TEST(IpConfigJson, TheQueryAndItsFailures) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    const Strings argv = {"powershell.exe", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                          ip_config_script()};
    // The reply is scripted for this exact argument list. The test then checks that exactly one
    // call was made and that it carried a 12-second timeout.
    runner->on(argv, exited(0, "[{\"Description\":\"Wi-Fi\"}]"));
    PowerShellIpConfigSource source(runner);
    const auto adapters = source.collect_ip_configuration();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].description, "Wi-Fi");
    const auto calls = runner->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].options.timeout_seconds, 12.0);
    // The script switches the console to UTF-8 first and ends by emitting the items as compressed
    // JSON, the form ip_adapters_from_json reads.
    EXPECT_TRUE(ip_config_script().starts_with("[Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"));
    EXPECT_TRUE(ip_config_script().ends_with("@($items) | ConvertTo-Json -Depth 4 -Compress"));

    // Returns the IpConfigError text a run result produces, or "no failure" when it parses, so
    // each failure kind compares as a string.
    const auto message = [](const RunResult& result) {
        try {
            ip_adapters_from_run(result);
        } catch (const IpConfigError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    // Error text, when present, wins over output text and is trimmed of spaces and CRLF. Trimmed
    // output text is used when there is no error text, and a generic message when there is
    // neither. A timeout names the 12-second limit, a missing program gives the system's text, and
    // a zero exit with non-JSON output is still a failure.
    EXPECT_EQ(message(exited(1, "out text", " Get-CimInstance : refusé \r\n")), "Get-CimInstance : refusé");
    EXPECT_EQ(message(exited(1, " out text ")), "out text");
    EXPECT_EQ(message(exited(5)), "PowerShell error");
    EXPECT_EQ(message(testing::timed_out()), "PowerShell n’a pas répondu en 12 s");
    EXPECT_EQ(message(testing::not_found()), "No such file or directory");
    EXPECT_EQ(message(exited(0, "WARNING: not JSON")), "réponse JSON illisible");
}

TEST(IpConfigKernel, InterfacesAddressesAndDefaultRoutes) {
    const std::string addresses = R"([
      {"ifindex":1,"ifname":"lo","flags":["LOOPBACK","UP","LOWER_UP"],"link_type":"loopback","address":"00:00:00:00:00:00",
       "addr_info":[{"family":"inet","local":"127.0.0.1"}]},
      {"ifindex":2,"ifname":"enp3s0","flags":["BROADCAST","MULTICAST","UP","LOWER_UP"],"link_type":"ether",
       "address":"52:54:00:12:34:56","addr_info":[{"family":"inet","local":"192.168.1.20","prefixlen":24,"dynamic":true},
       {"family":"inet6","local":"2a01:cb00::20","prefixlen":64},{"family":"inet6","local":"fe80::5054:ff:fe12:3456"}]},
      {"ifindex":3,"ifname":"wlp2s0","flags":["BROADCAST","MULTICAST"],"link_type":"ether","address":"aa:aa:aa:aa:aa:aa",
       "addr_info":[]},
      {"ifindex":4,"ifname":"tun\"0'","flags":["POINTOPOINT","UP"],"link_type":"none","addr_info":[]}
    ])";
    const std::string routes4 = R"([{"dst":"default","gateway":"192.168.1.1","dev":"enp3s0","flags":[]},
      {"dst":"default","flags":[],"nexthops":[{"gateway":"10.8.0.1","dev":"tun\"0'"},{"gateway":"192.168.1.254","dev":"enp3s0"}]}])";
    const std::string routes6 = R"([{"dst":"default","gateway":"fe80::1","dev":"enp3s0","metric":1024}])";
    const auto adapters = ip_adapters_from_kernel(addresses, routes4, routes6);
    // lo carries the LOOPBACK flag and wlp2s0 lacks UP, so of four interfaces only enp3s0 and
    // tun"0' remain, in listing order.
    ASSERT_EQ(adapters.size(), 2u);  // the loopback and the interface that is down are left out
    EXPECT_EQ(adapters[0].description, "enp3s0");
    EXPECT_EQ(adapters[0].mac, "52:54:00:12:34:56");
    EXPECT_TRUE(adapters[0].dhcp);
    EXPECT_EQ(adapters[0].ipv4, Strings{"192.168.1.20"});
    EXPECT_EQ(adapters[0].ipv6, (Strings{"2a01:cb00::20", "fe80::5054:ff:fe12:3456"}));
    // The plain IPv4 default route, enp3s0's next hop on the multipath route, then the IPv6
    // default: IPv4 gateways come before IPv6 ones.
    EXPECT_EQ(adapters[0].gateway, (Strings{"192.168.1.1", "192.168.1.254", "fe80::1"}));
    // The quote and apostrophe in the name pass through unchanged. With no "address" member the
    // MAC is empty, and with no dynamic address DHCP is off. The only gateway comes from the
    // multipath route's other next hop.
    EXPECT_EQ(adapters[1].description, "tun\"0'");
    EXPECT_EQ(adapters[1].mac, "");
    EXPECT_FALSE(adapters[1].dhcp);
    EXPECT_EQ(adapters[1].gateway, Strings{"10.8.0.1"});

    // Unreadable routes give no gateway; an unreadable address listing is a failure.
    EXPECT_TRUE(ip_adapters_from_kernel(addresses, "garbage", "")[0].gateway.empty());
    EXPECT_THROW(ip_adapters_from_kernel("Object \"address\" is unknown", "", ""), IpConfigError);
}

TEST(IpConfigKernel, DnsServersAndDhcpLeases) {
    const auto servers = resolvectl_dns_servers(
        "Global: 9.9.9.9 2620:fe::fe\n"
        "Link 2 (enp3s0): 192.168.1.1 fe80::1%enp3s0 192.168.1.1\n"
        "Link 3 (wlp2s0):\n"
        "Link 4 (we(ird)): 10.0.0.53#dns.example\r\n"
        "garbage line\n");
    EXPECT_EQ(servers.at(""), (Strings{"9.9.9.9", "2620:fe::fe"}));
    EXPECT_EQ(servers.at("enp3s0"), (Strings{"192.168.1.1", "fe80::1%enp3s0"}));
    EXPECT_TRUE(servers.at("wlp2s0").empty());
    EXPECT_EQ(servers.at("we(ird)"), Strings{"10.0.0.53#dns.example"});

    EXPECT_EQ(resolv_conf_nameservers("# generated\nnameserver 192.168.1.1\n  nameserver\t::1  \nsearch lan\n"
                                      "nameserver 192.168.1.1\nnameserver\n"),
              (Strings{"192.168.1.1", "::1"}));

    // Output carrying DHCP4 option lines counts as a held lease, and empty output does not.
    EXPECT_TRUE(nmcli_holds_dhcp4_lease("DHCP4.OPTION[1]:broadcast_address = 192.168.1.255\n"
                                        "DHCP4.OPTION[2]:dhcp_lease_time = 86400\n"));
    EXPECT_FALSE(nmcli_holds_dhcp4_lease(""));
}

// Fills every member so that each line of the export shows a value.
IpAdapter full_adapter() {
    IpAdapter a;
    a.description = "Realtek PCIe GbE";
    a.mac = "AA:BB:CC:DD:EE:FF";
    a.dhcp = true;
    a.ipv4 = {"192.168.1.20", "10.0.0.2"};
    a.ipv6 = {"fe80::1"};
    a.gateway = {"192.168.1.1"};
    a.dns = {"1.1.1.1", "8.8.8.8"};
    return a;
}

TEST(IpConfigText, ExportInBothLanguages) {
    const LocalTime now{2026, 3, 4, 5, 6, 7};
    IpAdapter bare;  // no description, address, gateway, DNS or MAC
    // Lines end in CRLF: the title, the day/month/year time, a rule of 68 '=' and a blank line,
    // then one block per adapter separated by blank lines, with nothing after the last line. A
    // missing description falls back to the generic adapter name, and each empty list shows "-".
    const std::string fr = format_ip_configuration_text({full_adapter(), bare}, Language::fr, now);
    EXPECT_EQ(fr,
              "Tovrin - Configuration IP\r\n04/03/2026 05:06:07\r\n" + std::string(68, '=') +
                  "\r\n\r\nCarte réseau 1 : Realtek PCIe GbE\r\nAdresse IPv4 : 192.168.1.20, 10.0.0.2\r\n"
                  "Adresse IPv6 : fe80::1\r\nPasserelle : 192.168.1.1\r\nServeurs DNS : 1.1.1.1, 8.8.8.8\r\n"
                  "DHCP : Activé\r\nAdresse MAC : AA:BB:CC:DD:EE:FF\r\n\r\nCarte réseau 2 : Carte réseau\r\n"
                  "Adresse IPv4 : -\r\nAdresse IPv6 : -\r\nPasserelle : -\r\nServeurs DNS : -\r\nDHCP : Désactivé\r\n"
                  "Adresse MAC : -");
    const std::string en = format_ip_configuration_text({bare}, Language::en, now);
    EXPECT_TRUE(en.starts_with("Tovrin - IP Configuration\r\n"));
    EXPECT_NE(en.find("\r\nNetwork adapter 1 : Network adapter\r\n"), std::string::npos);
    EXPECT_TRUE(en.ends_with("\r\nGateway : -\r\nDNS servers : -\r\nDHCP : Disabled\r\nMAC address : -"));
    // After an error only the header is left.
    EXPECT_EQ(format_ip_configuration_text({}, Language::en, now),
              "Tovrin - IP Configuration\r\n04/03/2026 05:06:07\r\n" + std::string(68, '='));

    // Year, month, day, hour and minute are zero-padded, and the seconds are dropped.
    EXPECT_EQ(ip_export_file_name({2026, 12, 5, 9, 7, 1}), "Tovrin_Configuration_IP_20261205_0907.txt");
    // An empty list shows "-". Items are joined by a bullet with two spaces on each side.
    EXPECT_EQ(ip_list_text({}), "-");
    EXPECT_EQ(ip_list_text({"a", "b"}), "a  \u2022  b");
    // The singular is used only for exactly one; zero takes the plural in both languages.
    EXPECT_EQ(ip_adapter_count_text(1, Language::fr), "1 carte réseau détectée");
    EXPECT_EQ(ip_adapter_count_text(0, Language::fr), "0 cartes réseau détectées");
    EXPECT_EQ(ip_adapter_count_text(1, Language::en), "1 network adapter detected");
    EXPECT_EQ(ip_adapter_count_text(0, Language::en), "0 network adapters detected");
}

TEST(IpConfigText, ThirtyAddressesAndQuotesExportUnchanged) {
    IpAdapter many;
    many.description = "Carte \"test\" d'O'Neil";
    for (int i = 0; i < 30; ++i) many.ipv4.push_back("10.0.0." + std::to_string(i));
    // A default LocalTime is passed since only the body is checked. All 30 addresses are listed,
    // comma-separated and uncut.
    const std::string text = format_ip_configuration_text({many}, Language::fr, {});
    std::string expected_list;
    for (int i = 0; i < 30; ++i) expected_list += (i ? ", 10.0.0." : "10.0.0.") + std::to_string(i);
    EXPECT_NE(text.find("\r\nAdresse IPv4 : " + expected_list + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("Carte réseau 1 : Carte \"test\" d'O'Neil\r\n"), std::string::npos);

    // The file holds the text byte for byte: no byte-order mark, no line ending added; an
    // existing file is replaced, a folder refused.
    testing::TempDir dir("ip_export");
    const auto target = dir.path() / "export.txt";
    std::ofstream(target) << "old";
    // write_ip_export gives a false value when the write succeeds and a true one when the target
    // is a folder. The earlier "old" content is fully replaced.
    ASSERT_FALSE(write_ip_export(target, text, {}));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_TRUE(write_ip_export(dir.path(), text, {}));
}

}  // namespace
}  // namespace tovrin
