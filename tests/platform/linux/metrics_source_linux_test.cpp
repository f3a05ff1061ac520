/*
 * Tests LinuxMetricsSource over a fixture /proc tree under a chosen root: processor times scaled
 * from clock ticks, memory from meminfo, interface rows, per-disk busy time and uptime. Each
 * reading comes back empty on a missing or malformed file, except uptime, which gives 0.
 * disk_busy_percent keeps the previous counters and time as its starting point, so results depend
 * on call order; the clock is passed in as a function so tests can move it. A MetricSampler test
 * runs two ticks over a copied tree, and a last test checks that figures from the real machine are
 * plausible.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/monitoring/metric_sampler.h"
#include "helpers/temp_dir.h"
#include "platform/linux/metrics_source_linux.h"
#include "platform/platform.h"

using namespace tovrin;
using tovrin::platform::LinuxMetricsSource;
namespace fs = std::filesystem;

namespace {

// Read-only tests use this tree in place; tests that rewrite files take a TreeCopy.
const fs::path FIXTURE = fs::path(TOVRIN_FIXTURES_DIR) / "linux/metrics";

// A private copy of the fixture tree, so a test can rewrite files between readings.
class TreeCopy {
public:
    // Copies the fixture's contents into the fresh temporary folder, so rewriting a file never
    // touches the shared tree.
    TreeCopy() { fs::copy(FIXTURE, path(), fs::copy_options::recursive); }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories((path() / relative).parent_path());
        // Truncated, so a shorter text leaves nothing of the previous contents.
        std::ofstream(path() / relative, std::ios::trunc) << text;
    }
    void remove(const std::string& relative) const { fs::remove(path() / relative); }
    const fs::path& path() const { return dir_.path(); }

private:
    tovrin::testing::TempDir dir_;
};

// Builds a /proc/diskstats text in which the tenth figure after each name, the milliseconds spent
// doing I/O, is sda for sda, nvme for nvme0n1, and others for loop0, the partition sda1 and dm-0;
// the tests expect those three to be ignored.
std::string diskstats(unsigned long long sda, unsigned long long nvme, unsigned long long others) {
    const std::string o = std::to_string(others);
    return "   7       0 loop0 10 0 80 5 0 0 0 0 0 " + o + " 5 0 0 0 0 0 0\n" +
           "   8       0 sda 1 0 8 1 1 0 8 1 0 " + std::to_string(sda) + " 2 0 0 0 0 0 0\n" +
           "   8       1 sda1 1 0 8 1 1 0 8 1 0 " + o + " 2 0 0 0 0 0 0\n" +
           " 259       0 nvme0n1 1 0 8 1 1 0 8 1 0 " + std::to_string(nvme) + " 2\n" +
           " 253       0 dm-0 1 0 8 1 1 0 8 1 0 " + o + " 2\n";
}

// Linear search by alias; nullptr when absent, so the caller can ASSERT before dereferencing.
const InterfaceRow* find_row(const std::vector<InterfaceRow>& rows, const std::string& alias) {
    for (const auto& row : rows)
        if (row.alias == alias) return &row;
    return nullptr;
}

}  // namespace

TEST(LinuxMetrics, ProcessorTimesInHundredsOfNanoseconds) {
    // At 100 ticks a second one tick is 10 ms, which is 100000 units of 100 ns; at 250 it is 4 ms,
    // or 40000 units, as the second source checks.
    LinuxMetricsSource source(FIXTURE, {}, 100);
    const auto times = source.system_times();
    ASSERT_TRUE(times);
    // idle + iowait; system + irq + softirq + idle + iowait + steal; user + nice.
    EXPECT_EQ(times->idle, 450u * 100000);
    EXPECT_EQ(times->kernel, 501u * 100000);
    EXPECT_EQ(times->user, 120u * 100000);

    LinuxMetricsSource at_250_hz(FIXTURE, {}, 250);
    EXPECT_EQ(at_250_hz.system_times()->idle, 450u * 40000);
}

TEST(LinuxMetrics, ProcessorTimesFailures) {
    TreeCopy tree;
    tree.write("proc/stat", "cpu  1 2 3\n");  // too few fields
    EXPECT_FALSE(LinuxMetricsSource(tree.path(), {}, 100).system_times());
    tree.write("proc/stat", "cpu0 1 2 3 4 5 6 7 8\nintr 1\n");  // no aggregate line
    EXPECT_FALSE(LinuxMetricsSource(tree.path(), {}, 100).system_times());
    // One non-numeric field rejects the whole line.
    tree.write("proc/stat", "cpu  1 2 x 4 5 6 7 8\n");
    EXPECT_FALSE(LinuxMetricsSource(tree.path(), {}, 100).system_times());
    // Kernels before 2.6.11 stop after iowait or even idle.
    tree.write("proc/stat", "cpu  1 2 3 4\n");
    const auto old = LinuxMetricsSource(tree.path(), {}, 100).system_times();
    ASSERT_TRUE(old);
    // With only user, nice, system and idle, kernel is system plus idle, 3 + 4 = 7 ticks.
    EXPECT_EQ(old->kernel, 7u * 100000);
    tree.remove("proc/stat");
    EXPECT_FALSE(LinuxMetricsSource(tree.path(), {}, 100).system_times());
}

TEST(LinuxMetrics, MemoryFromMeminfo) {
    const auto memory = LinuxMetricsSource(FIXTURE).memory_status();
    ASSERT_TRUE(memory);
    // kB values are multiplied by 1024; the load is (16000000 − 6100000) / 16000000 = 61.875 %,
    // rounded to 62.
    EXPECT_EQ(memory->total_bytes, 16000000ull * 1024);
    EXPECT_EQ(memory->available_bytes, 6100000ull * 1024);
    EXPECT_EQ(memory->load_percent, 62u);  // 61.875

    TreeCopy tree;
    // Without MemAvailable, available is MemFree + Buffers + Cached = 400 kB, and the load is
    // (1000 − 400) / 1000 = 60 %.
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n");
    const auto old_kernel = LinuxMetricsSource(tree.path()).memory_status();
    ASSERT_TRUE(old_kernel);
    EXPECT_EQ(old_kernel->available_bytes, 400u * 1024);
    EXPECT_EQ(old_kernel->load_percent, 60u);
    // A total of zero gives no reading; so does a file with no MemTotal line.
    tree.write("proc/meminfo", "MemTotal: 0 kB\nMemAvailable: 0 kB\n");
    EXPECT_FALSE(LinuxMetricsSource(tree.path()).memory_status());
    tree.write("proc/meminfo", "MemFree: 100 kB\n");
    EXPECT_FALSE(LinuxMetricsSource(tree.path()).memory_status());
}

TEST(LinuxMetrics, InterfaceRowsStatesSpeedsAndCounters) {
    const auto rows = LinuxMetricsSource(FIXTURE).interface_table();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 5u);

    // Link speeds are in bits per second and must be the same figure for receive and transmit.
    const struct {
        const char* alias;
        std::uint32_t status;
        std::uint64_t link, in, out;
    } expected[] = {
        {"lo", 4, 0, 4227, 4227},  // loopback: never a link to measure against
        {"eth0", OPER_STATUS_UP, 1000000000ull, 224710992, 151922},
        {"wlan0", OPER_STATUS_DOWN, 300000000ull, 5000000000ull, 6000000000ull},
        {"docker0", OPER_STATUS_UP, 0, 700, 300},     // no speed file
        {"veth1a2b3c4", OPER_STATUS_UP, 0, 11, 22},  // speed -1
    };
    for (const auto& e : expected) {
        const InterfaceRow* row = find_row(*rows, e.alias);
        ASSERT_TRUE(row) << e.alias;
        EXPECT_EQ(row->oper_status, e.status) << e.alias;
        EXPECT_EQ(row->receive_link_speed, e.link) << e.alias;
        EXPECT_EQ(row->transmit_link_speed, e.link) << e.alias;
        EXPECT_EQ(row->in_octets, e.in) << e.alias;
        EXPECT_EQ(row->out_octets, e.out) << e.alias;
    }

    TreeCopy tree;
    // A line with too few counters rejects the whole table, not just that row.
    tree.write("proc/net/dev", "Inter-|\n face |\n  eth0: 1 2 3\n");
    EXPECT_FALSE(LinuxMetricsSource(tree.path()).interface_table());
    tree.remove("proc/net/dev");
    EXPECT_FALSE(LinuxMetricsSource(tree.path()).interface_table());
}

TEST(LinuxMetrics, DiskTimeSumsTheWholeDisksBetweenCollections) {
    TreeCopy tree;
    double now = 10;
    // The clock reads the local now by reference, so assigning now moves time for the source.
    LinuxMetricsSource source(tree.path(), [&] { return now; });

    const auto busy = source.disk_busy_ms();
    ASSERT_TRUE(busy);
    // Partitions, loop, device-mapper and zram devices are left out.
    EXPECT_EQ(*busy, (std::map<std::string, std::uint64_t>{{"nvme0n1", 5000}, {"sda", 1000}}));

    // No table yet: nothing, and no starting point either.
    tree.remove("proc/diskstats");
    EXPECT_FALSE(source.disk_busy_percent());
    tree.write("proc/diskstats", diskstats(1000, 5000, 999999));
    EXPECT_FALSE(source.disk_busy_percent());  // the starting point only

    // Half a second: sda busy 250 ms, nvme0n1 400 ms; the excluded devices' work is ignored.
    tree.write("proc/diskstats", diskstats(1250, 5400, 999999));
    now = 10.5;
    const auto first = source.disk_busy_percent();
    ASSERT_TRUE(first);
    // sda 250 ms of 500 is 50 % and nvme0n1 400 of 500 is 80 %; the disks are summed to 130 and
    // not capped here.
    EXPECT_DOUBLE_EQ(*first, 130.0);

    // A counter that went back (disk replaced) adds nothing; the other disk still counts.
    tree.write("proc/diskstats", diskstats(10, 5500, 999999));
    now = 11.0;
    const auto second = source.disk_busy_percent();
    ASSERT_TRUE(second);
    // sda fell from 1250 to 10 and adds nothing; nvme0n1 went from 5400 to 5500, which is 100 ms
    // over 0.5 s, or 20 %.
    EXPECT_DOUBLE_EQ(*second, 20.0);

    // Whole milliseconds over a few microseconds say nothing.
    now = 11.00001;
    EXPECT_FALSE(source.disk_busy_percent());

    // A failed reading keeps the last starting point.
    tree.remove("proc/diskstats");
    now = 12;
    // No reading at 12 s, and the starting point stays at 11.00001 with sda at 10.
    EXPECT_FALSE(source.disk_busy_percent());
    tree.write("proc/diskstats", diskstats(510, 5500, 999999));
    now = 13.00001;
    const auto after_gap = source.disk_busy_percent();
    ASSERT_TRUE(after_gap);
    EXPECT_NEAR(*after_gap, 25.0, 1e-6);  // sda's 500 ms over the 2 s since 11.00001

    // A root with no files: every call stays empty, since no starting point is ever set.
    LinuxMetricsSource nothing(tree.path() / "absent");
    EXPECT_FALSE(nothing.disk_busy_percent());
    EXPECT_FALSE(nothing.disk_busy_percent());
}

TEST(LinuxMetrics, UptimeInMilliseconds) {
    EXPECT_EQ(LinuxMetricsSource(FIXTURE).tick_count_ms(), 2273920u);
    TreeCopy tree;
    tree.write("proc/uptime", "3000000.5 1.00\n");  // beyond 2^31 ms
    // Seconds times 1000 with the fraction kept: 3000000.5 gives 3000000500, which needs 64 bits.
    EXPECT_EQ(LinuxMetricsSource(tree.path()).tick_count_ms(), 3000000500ull);
    tree.write("proc/uptime", "garbage\n");
    // Unparseable or missing text gives 0, not an empty result.
    EXPECT_EQ(LinuxMetricsSource(tree.path()).tick_count_ms(), 0u);
    tree.remove("proc/uptime");
    EXPECT_EQ(LinuxMetricsSource(tree.path()).tick_count_ms(), 0u);
}

TEST(LinuxMetrics, SamplerOverTheFixtureTree) {
    TreeCopy tree;
    // Shared so the clock lambda copied into the source still sees later writes through *now.
    auto now = std::make_shared<double>(100);
    MetricSampler sampler(std::make_shared<LinuxMetricsSource>(tree.path(), [now] { return *now; }, 100));
    sampler.tick_sample();
    EXPECT_EQ(sampler.cpu_percent, 0);
    // Used 9900000 kB is about 9.4 GiB and the total of 16000000 kB about 15.3 GiB, shown with the
    // French unit.
    EXPECT_EQ(sampler.ram_text, "RAM : 62%  (9.4 / 15.3 Go)");
    EXPECT_TRUE(sampler.network_online);  // eth0 only
    EXPECT_EQ(sampler.network_sample->link_bits, 1000000000u);
    EXPECT_EQ(sampler.network_sample->total_bytes, 224710992u + 151922u);
    EXPECT_EQ(sampler.disk_level, 0);  // the first reading is only the starting point

    tree.write("proc/stat", "cpu  150 20 70 410 50 6 7 8 9 10\n");  // 90 busy of 100 ticks
    tree.write("proc/net/dev",
               "Inter-|\n face |\n  eth0: 225960992 0 0 0 0 0 0 0 151922 0 0 0 0 0 0 0\n");  // +1250000 B
    // sda goes from 1000 to 1400 and nvme0n1 from 5000 to 5200 over the coming half second.
    tree.write("proc/diskstats", diskstats(1400, 5200, 0));
    *now = 100.5;
    // Half a second later. eth0's received bytes grew by 1250000, and 1250000 × 8 / 0.5 gives 20
    // Mbit/s.
    sampler.tick_sample();
    // user + nice went 120 → 170 and kernel 501 → 551 while idle went 450 → 460: 100 ticks, of
    // which 10 were idle.
    EXPECT_EQ(sampler.cpu_percent, 90);
    EXPECT_DOUBLE_EQ(sampler.network_level, 2.0);  // 20 Mbit/s of 1 Gbit/s
    EXPECT_EQ(sampler.network_detail, "20.0 Mbits/s");
    EXPECT_EQ(sampler.disk_level, 100);  // 80 % + 40 %, clamped
}

TEST(LinuxMetrics, RealMachineFiguresArePlausible) {
    // The source the program uses, rooted at the machine's own files.
    auto source = platform::make_metrics_source();

    const auto first = source->system_times();
    ASSERT_TRUE(first);
    // Kernel time includes idle, so it can never be below it.
    EXPECT_GE(first->kernel, first->idle);
    // Busy-waits rather than sleeping, so this process adds processor time between the two
    // readings.
    const auto spin_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
    while (std::chrono::steady_clock::now() < spin_until) {
    }
    const auto second = source->system_times();
    ASSERT_TRUE(second);
    EXPECT_GT(second->kernel + second->user, first->kernel + first->user);

    const auto memory = source->memory_status();
    ASSERT_TRUE(memory);
    // At least 64 MiB of memory.
    EXPECT_GT(memory->total_bytes, 64ull << 20);
    EXPECT_LE(memory->available_bytes, memory->total_bytes);
    EXPECT_LE(memory->load_percent, 100u);

    const auto rows = source->interface_table();
    ASSERT_TRUE(rows);
    for (const auto& row : *rows) EXPECT_FALSE(row.alias.empty());

    const std::uint64_t uptime = source->tick_count_ms();
    EXPECT_GT(uptime, 0u);
    // Less than ten years, in milliseconds.
    EXPECT_LT(uptime, 10ull * 365 * 86400 * 1000);
    // The files stay open between readings: each one must still give the text of now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(source->tick_count_ms(), uptime);

    const double t0 = source->now_seconds();
    // The first call on a fresh source only sets the starting point.
    EXPECT_FALSE(source->disk_busy_percent());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto disk = source->disk_busy_percent();
    ASSERT_TRUE(disk);
    EXPECT_GE(*disk, 0.0);
    EXPECT_LE(*disk, 100.0 * 64);  // at most every disk fully busy
    // The injected clock of the real source must have advanced at least the 100 ms slept.
    EXPECT_GE(source->now_seconds() - t0, 0.1);
}
