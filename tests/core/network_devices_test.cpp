/*
 * Tests the network-device helpers: three parsers turn Windows `arp -a` text, `ip -j neigh` JSON
 * and a kernel ARP table into DeviceRow lists with hyphenated hardware addresses. discover_devices
 * picks the command by Host through a ScriptedRunner and, on Linux, falls back to the table file
 * when ip gives no usable answer. parse_port_list checks the port field. test_ports probes through
 * a ScriptedTcpConnector, and port_report and port_result_message turn the results into French
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "core/tools/network_devices.h"
#include "fakes/scripted_runner.h"
#include "fakes/scripted_tcp_connector.h"
#include "helpers/temp_dir.h"

namespace tovrin::extra_tools {
namespace {

using testing::ScriptedRunner;
using testing::ScriptedTcpConnector;
using Rows = std::vector<DeviceRow>;

// English Windows, two interfaces, broadcast and multicast entries among them.
constexpr const char* ARP_ENGLISH =
    "\r\n"
    "Interface: 192.168.1.23 --- 0xb\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  192.168.1.1           a4-91-b1-2c-3d-4e     dynamic   \r\n"
    "  192.168.1.40          3c-22-fb-01-02-03     dynamic   \r\n"
    "  192.168.1.255         ff-ff-ff-ff-ff-ff     static    \r\n"
    "  224.0.0.22            01-00-5e-00-00-16     static    \r\n"
    "\r\n"
    "Interface: 172.20.80.1 --- 0x1c\r\n"
    "  Internet Address      Physical Address      Type\r\n"
    "  172.20.95.255         ff-ff-ff-ff-ff-ff     static    \r\n";

// French Windows: "Interface :" with a blank before the colon, other headings.
constexpr const char* ARP_FRENCH =
    "\r\n"
    "Interface : 192.168.0.14 --- 0x7\r\n"
    "  Adresse Internet      Adresse physique      Type\r\n"
    "  192.168.0.254         e4-9e-12-aa-bb-cc     dynamique\r\n"
    "  239.255.255.250       01-00-5e-7f-ff-fa     statique\r\n"
    "\r\n"
    "Interface : 10.8.0.2 --- 0x12\r\n"
    "  Adresse Internet      Adresse physique      Type\r\n"
    "  10.8.0.1              00-ff-6a-10-20-30     dynamique\r\n";

TEST(ArpOutput, DevicesOfEveryInterfaceInOutputOrderWhateverTheLanguage) {
    EXPECT_EQ(parse_arp_output(ARP_ENGLISH), (Rows{{"192.168.1.1", "a4-91-b1-2c-3d-4e"},
                                                   {"192.168.1.40", "3c-22-fb-01-02-03"},
                                                   {"192.168.1.255", "ff-ff-ff-ff-ff-ff"},
                                                   {"224.0.0.22", "01-00-5e-00-00-16"},
                                                   {"172.20.95.255", "ff-ff-ff-ff-ff-ff"}}));
    const Rows french = parse_arp_output(ARP_FRENCH);
    EXPECT_EQ(french, (Rows{{"192.168.0.254", "e4-9e-12-aa-bb-cc"},
                            {"239.255.255.250", "01-00-5e-7f-ff-fa"},
                            {"10.8.0.1", "00-ff-6a-10-20-30"}}));
    // The first row's state reads "Détecté" although arp's type column says "dynamique", so the
    // state is not the column copied.
    EXPECT_EQ(french[0].state, "Détecté");
}

TEST(ArpOutput, MalformedLinesAreSkipped) {
    const std::string text =
        "Schnittstelle: 192.168.2.5 --- 0x4\n"            // a heading in another language
        "  IP-Adresse            Physische Adresse     Typ\n"
        "  fe80::1%12            33-33-00-00-00-01     static\n"  // IPv6: no dots
        "  192.168.2.1           00-11-22-33-44-55\n"      // two fields
        "  192.168.2.9           (incomplete)          dynamic\n"
        "  192.168.2             aa-bb-cc-dd-ee-ff     dynamic\n"  // two dots only
        "  1.2.3.4.5             aa-bb-cc-dd-ee-ff     dynamic\n"
        "  \xC4\x85\xFF\xFE  \x80-\x81  \xC3\n"            // bytes of an OEM code page
        "Aucune entrée ARP trouvée.\n"
        "\t192.168.2.7\t\t08-00-27-aa-bb-cc\tdynamic";     // tabs, no final line feed
    // Of all these lines only the last counts: three fields separated by tabs, a dotted address
    // with exactly three dots, and no final line feed needed. Lines with IPv6, two fields,
    // "(incomplete)", two or four dots, raw non-ASCII bytes or a plain message are dropped.
    // Unknown heading languages do not matter.
    EXPECT_EQ(parse_arp_output(text), (Rows{{"192.168.2.7", "08-00-27-aa-bb-cc"}}));
    // Empty text gives no rows rather than an error.
    EXPECT_TRUE(parse_arp_output("").empty());
}

TEST(IpNeighJson, IPv4EntriesWithAnAddressAsHyphenatedRows) {
    // Kept entries have a string dst with an IPv4 address and a non-empty string lladdr, whatever
    // their state or dev. Colons become hyphens. The IPv6 entry, the FAILED one without lladdr,
    // the empty lladdr, the numeric dst and the non-object elements "text" and null are skipped.
    const auto rows = parse_ip_neigh_json(
        R"([{"dst":"192.0.2.1","dev":"eth0","lladdr":"02:fc:00:00:00:05","state":["STALE"]},)"
        R"({"dst":"fd00::1","dev":"eth0","lladdr":"02:fc:00:00:00:05","router":null,"state":["REACHABLE"]},)"
        R"({"dst":"192.0.2.9","dev":"eth0","state":["FAILED"]},)"
        R"({"dst":"192.0.2.10","dev":"eth0","lladdr":"","state":["INCOMPLETE"]},)"
        R"({"dst":7,"lladdr":"aa:bb:cc:dd:ee:ff"}, "text", null,)"
        R"({"dst":"10.0.0.3","dev":"wlan0","lladdr":"aa:bb:cc:dd:ee:ff","state":["PERMANENT"]}])");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (Rows{{"192.0.2.1", "02-fc-00-00-00-05"}, {"10.0.0.3", "aa-bb-cc-dd-ee-ff"}}));
    // An empty array is a readable answer with no rows, which differs from nullopt.
    EXPECT_EQ(parse_ip_neigh_json("[]"), Rows{});
    // nullopt covers ip's error text, an object instead of an array, empty and truncated text, and
    // arrays nested 5000 deep. The substr keeps a failure's log line to 40 characters.
    for (const std::string& bad : std::vector<std::string>{"Option \"-j\" is unknown, try \"ip -help\".", "{}", "", "[{\"dst\":",
                                  std::string(5000, '[') + std::string(5000, ']')})
        EXPECT_EQ(parse_ip_neigh_json(bad), std::nullopt) << bad.substr(0, 40);
}

constexpr const char* PROC_NET_ARP =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.0.2.1        0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
    "192.0.2.77       0x1         0x0         00:00:00:00:00:00     *        eth0\n"
    "10.1.1.1         0x1         0x6         aa:bb:cc:00:11:22     *        wlan0\n"
    "garbage\n";

TEST(KernelArpTable, CompleteEntriesOnly) {
    EXPECT_EQ(parse_proc_net_arp(PROC_NET_ARP), (Rows{{"192.0.2.1", "02-fc-00-00-00-05"}, {"10.1.1.1", "aa-bb-cc-00-11-22"}}));
}

TEST(DeviceDiscovery, EachSystemAsksItsOwnProgram) {
    testing::TempDir dir;
    const auto table = dir.path() / "arp";
    // The table file holds the kernel sample, so a fallback reading it gives 2 rows.
    std::ofstream(table) << PROC_NET_ARP;

    ScriptedRunner windows;
    windows.on({"arp", "-a"}, testing::exited(0, ARP_FRENCH));
    // The French arp sample has 3 device lines.
    EXPECT_EQ(discover_devices(windows, Host::windows, table).size(), 3u);
    ASSERT_EQ(windows.calls().size(), 1u);
    // arp -a runs exactly once, with a 12-second limit.
    EXPECT_EQ(windows.calls()[0].options.timeout_seconds, 12.0);

    ScriptedRunner linux_ip;
    linux_ip.on({"ip", "-j", "neigh"}, testing::exited(0, R"([{"dst":"192.168.5.5","lladdr":"00:11:22:33:44:55"}])"));
    // ip's JSON answer is used alone: the table's two rows are not added.
    EXPECT_EQ(discover_devices(linux_ip, Host::linux, table), (Rows{{"192.168.5.5", "00-11-22-33-44-55"}}));

    // Without ip, or with an ip too old for JSON, the kernel's table answers.
    ScriptedRunner no_ip;
    // Nothing is scripted for ip here, so the answer comes from the table file.
    EXPECT_EQ(discover_devices(no_ip, Host::linux, table).size(), 2u);
    ScriptedRunner old_ip;
    old_ip.on({"ip", "-j", "neigh"}, testing::exited(255, {}, "Option \"-j\" is unknown, try \"ip -help\".\n"));
    EXPECT_EQ(discover_devices(old_ip, Host::linux, table).size(), 2u);

    // With the Windows folder known, arp is started from System32 by its full path.
    ScriptedRunner full;
    // The folder ends in a backslash, and the expected path has no doubled one before System32.
    full.on({"C:\\Windows\\System32\\arp.exe", "-a"}, testing::exited(0, ARP_FRENCH));
    EXPECT_EQ(discover_devices(full, Host::windows, table, "C:\\Windows\\").size(), 3u);
}

TEST(DeviceDiscovery, FailuresCarryTheirText) {
    const auto missing = std::filesystem::path("no") / "such" / "table";
    // Runs discovery and returns the runtime_error text, or "no failure" when nothing throws.
    auto failure = [](ScriptedRunner& runner, Host host, const std::filesystem::path& table) {
        try {
            discover_devices(runner, host, table);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    ScriptedRunner absent;
    // With nothing scripted on Windows, the error text is "No such file or directory".
    EXPECT_EQ(failure(absent, Host::windows, missing), "No such file or directory");
    ScriptedRunner slow;
    slow.on({"arp", "-a"}, testing::timed_out());
    // A timeout gives a French message that carries the same 12 seconds as the limit.
    EXPECT_EQ(failure(slow, Host::windows, missing), "pas de réponse en 12 s");
    ScriptedRunner old_ip;
    old_ip.on({"ip", "-j", "neigh"}, testing::exited(255, {}, "Option \"-j\" is unknown.\n"));
    // ip fails and the table is missing, yet the message is ip's own error text without its final
    // line feed, not the table's error.
    EXPECT_EQ(failure(old_ip, Host::linux, missing), "Option \"-j\" is unknown.");

    // arp's exit code says nothing the output does not: an empty cache is no failure.
    ScriptedRunner empty;
    empty.on({"arp", "-a"}, testing::exited(1, "Aucune entrée ARP trouvée.\r\n"));
    // arp exits with code 1 and only a message line, which gives an empty list and no exception.
    EXPECT_TRUE(discover_devices(empty, Host::windows, missing).empty());
    EXPECT_EQ(devices_found_status(0), "0 appareil(s) détecté(s).");
    EXPECT_EQ(devices_found_status(5), "5 appareil(s) détecté(s).");
}

TEST(PortField, Rules) {
    using Ports = std::optional<std::vector<int>>;
    // Items are split on commas, with spaces and tabs trimmed around each one. Empty items are
    // skipped and duplicates are kept in order. A leading '+' and leading zeros are accepted, and
    // the range is 1 to 65535. One bad item rejects the whole field, as does a blank between two
    // numbers. Twenty leading zeros before 443 still pass, while 23 nines fail, so length alone
    // does not decide.
    const std::vector<std::pair<std::string, Ports>> cases = {
        {"80,443", std::vector<int>{80, 443}},
        {" 80 ,\t443 , 8080", std::vector<int>{80, 443, 8080}},
        {"80,,443,", std::vector<int>{80, 443}},
        {",, , ", std::vector<int>{}},
        {"", std::vector<int>{}},
        {"22,22", std::vector<int>{22, 22}},
        {"+22,0080,65535,1", std::vector<int>{22, 80, 65535, 1}},
        {"80;443", std::nullopt},
        {"80 443", std::nullopt},
        {"80,,abc,70000,-1, 443", std::nullopt},
        {"70000", std::nullopt},
        {"65536", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"-0", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"00000000000000000000443", std::vector<int>{443}},
        {"1e3", std::nullopt},
        {"0x50", std::nullopt},
        {"+", std::nullopt},
        {"８０", std::nullopt},
    };
    for (const auto& [field, expected] : cases) EXPECT_EQ(parse_port_list(field), expected) << field;
}

TEST(PortTest, FirstTwentyAtOnceReportedInListOrder) {
    ScriptedTcpConnector tcp({22, 443}, 150);
    std::vector<int> ports;
    // The list has 25 ports: 443 at position 3, 22 at positions 7 and 8, and 1000+p elsewhere, so
    // it starts 1001, 1002, 443, and the 21st is 1021.
    for (int p = 1; p <= 25; ++p) ports.push_back(p == 3 ? 443 : p == 7 ? 22 : p == 8 ? 22 : 1000 + p);
    const auto started = std::chrono::steady_clock::now();
    const auto results = test_ports(tcp, "192.168.1.40", ports);
    const auto took = std::chrono::steady_clock::now() - started;

    // Only the first 20 ports are tried, and results keep list order even though the attempts
    // overlap.
    ASSERT_EQ(results.size(), 20u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].port, ports[i]);
        EXPECT_EQ(results[i].open, ports[i] == 22 || ports[i] == 443) << i;
    }
    EXPECT_EQ(tcp.attempts().size(), 20u);
    for (const auto& a : tcp.attempts()) {
        EXPECT_EQ(a.address, "192.168.1.40");
        // Each attempt uses a 0.45-second limit.
        EXPECT_EQ(a.timeout_s, 0.45);
        EXPECT_NE(a.port, 1021);  // past the twentieth
    }
    // Twenty attempts of 150 ms one after the other would take 3 s.
    EXPECT_GT(tcp.most_at_once(), 1);
    EXPECT_LT(took, std::chrono::milliseconds(1500));

    const auto report = port_report(results);
    EXPECT_EQ(report.rfind("Port 1001 : fermé ou filtré\nPort 1002 : fermé ou filtré\nPort 443 : ouvert\n", 0), 0u);
    EXPECT_NE(report.find("\nPort 443 : ouvert\n"), std::string::npos);
    EXPECT_NE(report.find("\nPort 22 : ouvert\nPort 22 : ouvert\n"), std::string::npos);
    // Twenty lines joined by 19 line feeds, with none after the last.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 19);
}

TEST(PortTest, Messages) {
    const std::vector<PortResult> results = {{80, true}, {443, false}};
    EXPECT_EQ(port_result_message("10.0.0.2", results), "Appareil : 10.0.0.2\n\nPort 80 : ouvert\nPort 443 : fermé ou filtré");
    // An empty list tests nothing and still reports.
    ScriptedTcpConnector tcp;
    // An empty list makes no attempt.
    EXPECT_TRUE(test_ports(tcp, "10.0.0.2", {}).empty());
    // The heading, its blank line and nothing more.
    EXPECT_EQ(port_result_message("10.0.0.2", {}), "Appareil : 10.0.0.2\n\n");
    EXPECT_EQ(port_test_done_status("10.0.0.2"), "Test terminé pour 10.0.0.2.");
}

}  // namespace
}  // namespace tovrin::extra_tools
