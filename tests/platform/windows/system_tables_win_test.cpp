// The system's own tables under Wine or Windows: the processes, the neighbour cache and the
// adapters, each with the fallback it takes when the call fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/tools/network_devices.h"
#include "fakes/scripted_ip_config.h"
#include "fakes/scripted_runner.h"
#include "platform/platform.h"
#include "platform/windows/ip_config_win.h"
#include "platform/windows/neighbour_table_win.h"
#include "platform/windows/process_source_win.h"
#include "platform/windows/process_table_win.h"
#include "platform/windows/win_test_support.h"

namespace tovrin::platform {
namespace {

namespace fs = std::filesystem;

fs::path own_program() {
    wchar_t buffer[MAX_PATH * 4];
    // The size passed is in wide characters. The returned length, which excludes the NUL, sizes
    // the string.
    const DWORD size = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return fs::path(std::wstring(buffer, size));
}

// Spins for a moment so the processor time of this process is above zero.
void use_processor_time() {
    // Busy-waits for 100 ms. The volatile counter keeps the loop from being optimised away, so
    // about 0.1 s of processor time accrues, above the 0.05 s checked later.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    volatile unsigned long spin = 0;
    while (std::chrono::steady_clock::now() < end) spin = spin + 1;
}

TEST(WindowsSystemTables, TheProcessTableListsThisProcessWithItsPathAndFigures) {
    use_processor_time();
    const auto table = read_process_table();
    ASSERT_TRUE(table);
    EXPECT_GT(table->size(), 5u);
    // More than five processes with nonzero memory rules out a table whose memory figures are all
    // zero.
    const auto with_memory = std::count_if(table->begin(), table->end(), [](const ProcessEntry& e) { return e.ram_bytes > 0; });
    EXPECT_GT(with_memory, 5);

    const long long self_pid = GetCurrentProcessId();
    const auto self = std::find_if(table->begin(), table->end(), [&](const ProcessEntry& e) { return e.pid == self_pid; });
    ASSERT_NE(self, table->end());
    EXPECT_EQ(self->name, own_program().filename().string());
    // fs::equivalent compares the files themselves, so different spellings of the same path still
    // match. u8path reads the entry's path as UTF-8.
    EXPECT_TRUE(fs::equivalent(fs::u8path(self->path), own_program())) << self->path;
    // tasklist's memory is whole KiB, and so is the table's.
    EXPECT_GT(self->ram_bytes, 1024.0 * 1024.0);
    // Memory in whole KiB must be a multiple of 1024 bytes.
    EXPECT_EQ(static_cast<long long>(self->ram_bytes) % 1024, 0);
    ASSERT_TRUE(self->cpu_seconds);
    EXPECT_GT(*self->cpu_seconds, 0.05);
    EXPECT_NE(self->start_mark, 0u);

    // PIDs are listed once each.
    std::vector<long long> pids;
    for (const ProcessEntry& e : *table) pids.push_back(e.pid);
    std::sort(pids.begin(), pids.end());
    // On the sorted list, adjacent_find finds any PID that appears twice.
    EXPECT_EQ(std::adjacent_find(pids.begin(), pids.end()), pids.end());
}

// The source as the program builds it: the table, not tasklist (which Wine leaves empty).
TEST(WindowsSystemTables, TheDefaultProcessSourceListsFromTheTableAndKnowsOurPath) {
    // The scripted runner has no answers, so an empty call list afterwards shows that no program
    // was started.
    auto runner = std::make_shared<testing::ScriptedRunner>();
    auto source = make_process_source(runner);
    const auto listing = source->list_processes();
    ASSERT_TRUE(listing);
    EXPECT_GT(listing->entries.size(), 5u);
    EXPECT_TRUE(runner->calls().empty());
    // PowerShell gives nothing here; the path still comes from the system.
    const ProcessDetails details = source->process_details(GetCurrentProcessId());
    ASSERT_TRUE(details.path);
    EXPECT_TRUE(fs::equivalent(fs::u8path(*details.path), own_program()));
    // PID 0 has no image path.
    EXPECT_FALSE(process_image_path(0));
}

// Of the seven rows, only three remain: reachable, stale and the permanent broadcast. Rows that
// are unreachable or incomplete, or whose link address is all zero or empty, are dropped, and MACs
// come out lower-case and dash-separated.
TEST(WindowsSystemTables, NeighbourRowsAreTheOnesArpShows) {
    const std::uint32_t gateway = 0x0100A8C0;  // 192.168.0.1 in network order
    const std::uint32_t other = 0xFE01000A;    // 10.0.1.254
    const std::vector<RawNeighbour> rows = {
        {gateway, {0xE4, 0x9E, 0x12, 0xAA, 0xBB, 0x0C}, 5},  // reachable
        {other, {0x00, 0xFF, 0x6A, 0x10, 0x20, 0x30}, 4},    // stale
        {other, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0},    // unreachable
        {other, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 1},    // incomplete
        {other, {0, 0, 0, 0, 0, 0}, 5},                      // no address learnt
        {other, {}, 6},                                      // no link layer at all
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 6},  // permanent broadcast
    };
    const auto entries = neighbour_entries(rows);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].ip, "192.168.0.1");
    EXPECT_EQ(entries[0].mac, "e4-9e-12-aa-bb-0c");
    EXPECT_EQ(entries[1].ip, "10.0.1.254");
    EXPECT_EQ(entries[1].mac, "00-ff-6a-10-20-30");
    EXPECT_EQ(entries[2].ip, "255.255.255.255");
}

// A table whose read always fails, which forces discover_devices to fall back to arp.
struct FailingNeighbours : NeighbourTable {
    std::optional<std::vector<NeighbourEntry>> read_neighbours() override { return std::nullopt; }
};

TEST(WindowsSystemTables, TheNeighbourTableReadsAndArpStandsInWhenItFails) {
    const auto table = make_neighbour_table();
    ASSERT_TRUE(table);
    const auto entries = table->read_neighbours();
    ASSERT_TRUE(entries);
    for (const NeighbourEntry& e : *entries) {
        // Each IPv4 address has three dots, and every entry has a MAC.
        EXPECT_EQ(std::count(e.ip.begin(), e.ip.end(), '.'), 3) << e.ip;
        EXPECT_FALSE(e.mac.empty());
    }
    // Read through the table, arp is not started.
    testing::ScriptedRunner runner;
    // With a working table, discover_devices returns one row per entry and starts no program.
    const auto rows = extra_tools::discover_devices(table.get(), runner, Host::windows);
    EXPECT_EQ(rows.size(), entries->size());
    EXPECT_TRUE(runner.calls().empty());

    // The scripted arp output has one dynamic row, which the fallback parses once the table gives
    // nullopt.
    runner.on({"arp", "-a"}, testing::exited(0, "  192.168.0.254         e4-9e-12-aa-bb-cc     dynamic\r\n"));
    FailingNeighbours failing;
    EXPECT_EQ(extra_tools::discover_devices(&failing, runner, Host::windows),
              (std::vector<extra_tools::DeviceRow>{{"192.168.0.254", "e4-9e-12-aa-bb-cc"}}));
    // The fallback runs arp exactly once.
    EXPECT_EQ(runner.calls().size(), 1u);
}

TEST(WindowsSystemTables, TheAdaptersAreReadFromTheSystem) {
    const auto adapters = read_adapter_addresses();
    ASSERT_TRUE(adapters);
    ASSERT_FALSE(adapters->empty());
    bool any_ipv4 = false;
    for (const IpAdapter& a : *adapters) {
        EXPECT_FALSE(a.description.empty());
        for (const std::string& ip : a.ipv4) EXPECT_EQ(std::count(ip.begin(), ip.end(), '.'), 3) << ip;
        for (const std::string& ip : a.ipv6) EXPECT_NE(ip.find(':'), std::string::npos) << ip;
        // "AA:BB:CC:DD:EE:FF" is 17 characters (six pairs and five separators), so its length mod
        // 3 is 2.
        if (!a.mac.empty()) EXPECT_EQ(a.mac.size() % 3, 2u) << a.mac;  // "AA:BB:..."
        any_ipv4 = any_ipv4 || !a.ipv4.empty();
    }
    EXPECT_TRUE(any_ipv4);
    // The program's source gives the same records, without PowerShell.
    auto runner = std::make_shared<testing::ScriptedRunner>();
    // The program's source must return records equal to the direct read and start no program.
    EXPECT_EQ(make_ip_config_source(runner)->collect_ip_configuration(), *adapters);
    EXPECT_TRUE(runner->calls().empty());
}

TEST(WindowsSystemTables, TheCimQueryStandsInWhenTheAdaptersCannotBeRead) {
    auto fallback = std::make_unique<testing::ScriptedIpConfig>();
    IpAdapter cim;
    cim.description = "from CIM";
    fallback->answer({cim});
    auto* seen = fallback.get();
    // A reader that always fails, standing for a failed adapter read.
    const auto failing = [] { return std::optional<std::vector<IpAdapter>>(); };
    WindowsIpConfigSource source(std::move(fallback), failing);
    EXPECT_EQ(source.collect_ip_configuration(), std::vector<IpAdapter>{cim});
    // The CIM fallback is read exactly once, and its records are returned unchanged.
    EXPECT_EQ(seen->reads, 1);

    WindowsIpConfigSource alone(nullptr, failing);
    // With no fallback, a failed read throws IpConfigError.
    EXPECT_THROW(alone.collect_ip_configuration(), IpConfigError);
    // An empty list is an answer, not a failure.
    auto unused = std::make_unique<testing::ScriptedIpConfig>();
    auto* unused_seen = unused.get();
    // The reader succeeds with an empty list, so the fallback is never read.
    WindowsIpConfigSource none(std::move(unused), [] { return std::optional(std::vector<IpAdapter>{}); });
    EXPECT_TRUE(none.collect_ip_configuration().empty());
    EXPECT_EQ(unused_seen->reads, 0);
}

}  // namespace
}  // namespace tovrin::platform
