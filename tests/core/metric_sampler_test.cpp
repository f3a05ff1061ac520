/*
 * Checks the formatters for bytes, network rates, uptime and half-even rounding. It then drives
 * MetricSampler through a FakeMetricsSource whose processor times, memory, interface table, clock,
 * disk value and tick count each test sets before calling tick_sample, update_memory_meter or
 * update_native_dashboard_metrics. The sampler keeps its last figures in public fields and in a
 * map of process metric values, which metrics_snapshot copies out. Processor and network figures
 * come from the change between the current and the previous reading, so their first reading only
 * sets a baseline. A failed read keeps the last figures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/text/format.h"
#include "core/monitoring/metric_sampler.h"
#include "fakes/fake_metrics_source.h"

using namespace tovrin;
using tovrin::testing::FakeMetricsSource;
using tovrin::testing::up_interface;

namespace {

// A binary gigabyte is used for memory and byte amounts. Link speeds use decimal megabits.
constexpr std::uint64_t GIB = 1ull << 30;
constexpr std::uint64_t MBIT = 1000000;

// The sampler holds the same fake source, so changing the source's fields changes what the next
// sample reads.
struct SamplerTest : ::testing::Test {
    std::shared_ptr<FakeMetricsSource> source = std::make_shared<FakeMetricsSource>();
    MetricSampler sampler{source};

    // Replaces the table with a single up interface of the given link speed whose two counters sum
    // to the given bytes.
    void one_interface(std::uint64_t link, std::uint64_t bytes) {
        source->interfaces = std::vector<InterfaceRow>{up_interface("Ethernet", link, bytes, 0)};
    }
    // at() throws on a missing key, so a snapshot that lost an entry fails the test.
    double snapshot_value(const char* key) const { return sampler.metrics_snapshot().process_metric_values.at(key); }
};

}  // namespace

// ---- formatting ------------------------------------------------------------------------

TEST(FormatBytes, UnitsTruncationAndHalfEven) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0 o"},
        {1023, "1023 o"},
        {1023.9, "1023 o"},  // truncated, not rounded
        {1024, "1.0 Ko"},
        {1536, "1.5 Ko"},
        {1280, "1.2 Ko"},  // 1.25 exactly: half to even
        {1792, "1.8 Ko"},  // 1.75 exactly: half to even
        {1048575, "1024.0 Ko"},
        {1048576, "1.0 Mo"},
        {6.9 * GIB, "6.9 Go"},
        {1024.0 * GIB, "1.0 To"},
        {1024.0 * 1024 * GIB, "1024.0 To"},  // no unit past To
        {-5.7, "-5 o"},
    };
    // Below 1024 the value is truncated to whole bytes, toward zero in the negative case. From
    // 1024 it is divided by 1024 per unit and shown with one decimal, rounded half to even. The
    // unit is picked before rounding, so 1048575 bytes, which is 1023.999 Ko, shows as "1024.0 Ko"
    // rather than "1.0 Mo".
    for (const auto& c : cases) EXPECT_EQ(format_bytes(c.value), c.text) << c.value;
}

TEST(FormatBytes, AbsentEmptyAndNonNumericInputs) {
    EXPECT_EQ(format_bytes(0), "0 o");
    EXPECT_EQ(format_bytes(std::uint64_t{1} << 40), "1.0 To");
    EXPECT_EQ(format_bytes(std::optional<double>{}), "0 o");
    EXPECT_EQ(format_bytes(std::optional<double>{2048}), "2.0 Ko");
    // Text is trimmed first, and an empty result counts as zero. Plain decimals and the exponent
    // form parse. Text that is partly non-numeric, hex, nan, inf or carries a doubled sign gives
    // "-".
    EXPECT_EQ(format_bytes(""), "0 o");
    EXPECT_EQ(format_bytes(std::string("  ")), "0 o");
    EXPECT_EQ(format_bytes(" 1536 "), "1.5 Ko");
    EXPECT_EQ(format_bytes("1e3"), "1000 o");
    for (const char* text : {"abc", "12abc", "1,5", "0x10", "nan", "inf", "+-1"})
        EXPECT_EQ(format_bytes(text), "-") << text;

    // A JSON null counts as zero, and numbers and numeric strings format as above. Booleans,
    // arrays and other strings give "-".
    EXPECT_EQ(format_bytes(nlohmann::json()), "0 o");
    EXPECT_EQ(format_bytes(nlohmann::json(1536)), "1.5 Ko");
    EXPECT_EQ(format_bytes(nlohmann::json(17179869184ull)), "16.0 Go");
    EXPECT_EQ(format_bytes(nlohmann::json("1048576")), "1.0 Mo");
    EXPECT_EQ(format_bytes(nlohmann::json("")), "0 o");
    EXPECT_EQ(format_bytes(nlohmann::json("Inconnu")), "-");
    EXPECT_EQ(format_bytes(nlohmann::json(true)), "-");
    EXPECT_EQ(format_bytes(nlohmann::json::array()), "-");
}

TEST(RoundHalfEven, IntegersAndDecimals) {
    const struct {
        double value, rounded;
    } whole[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.6, 3}, {-1.5, -2}, {-2.5, -2}, {7, 7}};
    for (const auto& c : whole) EXPECT_EQ(round_half_even(c.value), c.rounded) << c.value;

    // 0.25, 0.75 and 0.125 are exact in binary, so each sits on the half and goes to the even
    // digit.
    EXPECT_EQ(round_half_even(0.25, 1), 0.2);
    EXPECT_EQ(round_half_even(0.75, 1), 0.8);
    EXPECT_EQ(round_half_even(0.125, 2), 0.12);
    // 0.35 is stored just below the half, so it goes down.
    EXPECT_EQ(round_half_even(0.35, 1), 0.3);
    EXPECT_EQ(round_half_even(12.5, 0), 12);
    // format_fixed rounds the same way and pads with zeros to the requested decimals.
    EXPECT_EQ(format_fixed(2.5, 0), "2");
    EXPECT_EQ(format_fixed(1.25, 1), "1.2");
    EXPECT_EQ(format_fixed(15.9, 1), "15.9");
    EXPECT_EQ(format_fixed(3, 2), "3.00");
}

TEST(NetworkSpeedText, BoundariesAndHalfEven) {
    const struct {
        double bits;
        const char* text;
    } cases[] = {
        {0, "0 Kbits/s"},
        {-800, "0 Kbits/s"},
        {499, "0 Kbits/s"},
        {500, "0 Kbits/s"},   // 0.5 K: half to even
        {1500, "2 Kbits/s"},
        {2500, "2 Kbits/s"},
        {999499, "999 Kbits/s"},
        {999999, "1000 Kbits/s"},
        {1000000, "1.0 Mbits/s"},
        {1250000, "1.2 Mbits/s"},
        {1750000, "1.8 Mbits/s"},
        {3200000, "3.2 Mbits/s"},
        {2.5e9, "2500.0 Mbits/s"},
    };
    // The argument is bytes per second, hence bits / 8. Below 1,000,000 bits/s the figure is
    // kilobits rounded half to even, and a negative rate shows as 0. 999999 bits is 999.999 K,
    // which rounds to "1000 Kbits/s" without switching unit. From 1,000,000 bits/s the figure is
    // megabits with one decimal, and no larger unit exists.
    for (const auto& c : cases) EXPECT_EQ(format_network_speed(c.bits / 8), c.text) << c.bits;
}

TEST(UptimeText, DaysHoursMinutes) {
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "-"},
        {1, "0 min"},
        {59999, "0 min"},
        {60000, "1 min"},
        {3599999, "59 min"},
        {3600000, "1 h 0 min"},
        {86399999, "23 h 59 min"},
        {86400000, "1 j 0 h 0 min"},
        {90061000, "1 j 1 h 1 min"},
        {2147483648ull, "24 j 20 h 31 min"},        // 2^31 ms
        {4294967296ull + 86400000ull, "50 j 17 h 2 min"},  // past 2^32 ms
        {8658000000ull, "100 j 5 h 0 min"},
    };
    // 0 means no reading and shows "-"; other values truncate to whole minutes. 90061000 ms is
    // 86400000 (1 j) + 3600000 (1 h) + 61000, which gives 1 min with one second dropped. Values
    // past 2^32 ms keep counting without wrapping.
    for (const auto& c : cases) EXPECT_EQ(format_uptime_ms(c.ms), c.text) << c.ms;
}

// ---- whole ticks -----------------------------------------------------------------------

TEST_F(SamplerTest, FirstTickGivesZeroLoadsAndTheDiskAsRead) {
    source->set_times(5000, 20000);
    // The members are percent, total bytes and available bytes, and the shown amount used is total
    // minus available. 17072495821 − 9 GiB is about 6.9 GiB, out of about 15.9 GiB.
    source->memory = MemoryLoad{43, 17072495821ull, 9 * GIB};
    one_interface(100 * MBIT, 123456789);
    source->disk_value = 37.5;

    sampler.tick_sample();

    EXPECT_EQ(sampler.cpu_percent, 0);
    ASSERT_TRUE(sampler.last_cpu_times);
    EXPECT_EQ(*sampler.last_cpu_times, std::make_pair(std::uint64_t{5000}, std::uint64_t{20000}));
    EXPECT_EQ(sampler.ram_percent, 43);
    EXPECT_EQ(sampler.ram_text, "RAM : 43%  (6.9 / 15.9 Go)");
    EXPECT_EQ(sampler.network_level, 0);
    EXPECT_EQ(sampler.network_detail, "0 Kbits/s");
    EXPECT_TRUE(sampler.network_online);
    ASSERT_TRUE(sampler.network_sample);
    EXPECT_EQ(sampler.network_sample->total_bytes, 123456789u);
    EXPECT_EQ(sampler.network_sample->link_bits, 100 * MBIT);
    EXPECT_EQ(sampler.disk_level, 37.5);

    const MetricsSnapshot snap = sampler.metrics_snapshot();
    EXPECT_EQ(snap.cpu_percent, 0);
    EXPECT_EQ(snap.ram_percent, 43);
    // In this map only disk carries a reading after the first tick. The cpu and ram entries keep
    // their starting zero even though ram_percent is 43.
    EXPECT_EQ(snap.process_metric_values,
              (std::map<std::string, double>{{"cpu", 0}, {"ram", 0}, {"gpu", 0}, {"disk", 37.5}, {"network", 0}}));

    // The processor load and the network share need a second reading: not measured yet.
    EXPECT_EQ(sampler.ram_amounts, "6.9 / 15.9 Go");
    EXPECT_TRUE(sampler.ram_sampled);
    EXPECT_TRUE(sampler.disk_sampled);
    EXPECT_FALSE(sampler.cpu_sampled);
    EXPECT_FALSE(sampler.network_sampled);
    source->set_times(5500, 21000);
    // Idle rose 500 while the total rose 1000, so the load is 100 − 50 = 50.
    sampler.tick_sample();
    EXPECT_EQ(sampler.cpu_percent, 50);
    EXPECT_TRUE(sampler.cpu_sampled);
    EXPECT_TRUE(sampler.network_sampled);
}

TEST_F(SamplerTest, NullSourceKeepsTheStartValues) {
    MetricSampler blind(nullptr);
    blind.tick_sample();
    blind.tick_sample();
    EXPECT_EQ(blind.cpu_percent, 0);
    EXPECT_EQ(blind.ram_text, "RAM : -");
    EXPECT_EQ(blind.network_detail, "0 Kbits/s");
    EXPECT_FALSE(blind.network_sample);
    EXPECT_FALSE(blind.cpu_sampled || blind.ram_sampled || blind.network_sampled || blind.disk_sampled);
    EXPECT_EQ(blind.get_tick_count_ms(), 0u);
    EXPECT_EQ(format_uptime_ms(blind.get_tick_count_ms()), "-");
}

// ---- processor -------------------------------------------------------------------------

TEST_F(SamplerTest, ProcessorLoadOverSuccessiveSamples) {
    const struct {
        std::uint64_t idle, total;
        int expected;
        const char* why;
    } steps[] = {
        {1000, 10000, 0, "first sample"},
        {1004, 11000, 99, "idle share 0.004 truncates to 99"},
        {1004, 11000, 99, "no elapsed total keeps the load"},
        {1504, 12000, 50, "half idle"},
        {2504, 13000, 0, "all idle"},
        {4504, 14000, 0, "idle beyond the interval clamps to 0"},
        {4000, 15000, 100, "idle going back clamps to 100"},
        {4000, 14000, 100, "total going back keeps the load"},
        {4070, 15000, 93, "7 % idle"},
    };
    // The load is 100 minus the idle share of the total's rise, truncated and clamped to 0..100.
    // For example, 1004 − 1000 = 4 idle of 11000 − 10000 = 1000 gives 99.6, shown as 99. When the
    // total does not rise the load stays, but a falling pair still becomes the baseline. So the
    // last step compares 4070 − 4000 = 70 with 15000 − 14000 = 1000 and gives 93.
    for (const auto& s : steps) {
        source->set_times(s.idle, s.total);
        sampler.tick_sample();
        EXPECT_EQ(sampler.cpu_percent, s.expected) << s.why;
        EXPECT_EQ(sampler.metrics_snapshot().cpu_percent, s.expected) << s.why;
    }
}

TEST_F(SamplerTest, FailedSystemTimesLeaveLoadAndPreviousSample) {
    source->set_times(0, 1000);
    sampler.tick_sample();
    source->set_times(250, 2000);
    sampler.tick_sample();
    // 250 idle of a 1000 rise gives 75.
    ASSERT_EQ(sampler.cpu_percent, 75);

    source->times.reset();
    // With unreadable times get_cpu_percent gives no value, and the tick changes neither the load
    // nor the stored pair.
    EXPECT_FALSE(sampler.get_cpu_percent());
    sampler.tick_sample();
    EXPECT_EQ(sampler.cpu_percent, 75);
    EXPECT_EQ(*sampler.last_cpu_times, std::make_pair(std::uint64_t{250}, std::uint64_t{2000}));

    // The next good sample pairs with the last good one.
    source->set_times(750, 3000);
    sampler.tick_sample();
    // 750 − 250 = 500 idle of 3000 − 2000 = 1000 gives 50.
    EXPECT_EQ(sampler.cpu_percent, 50);
}

// ---- memory ----------------------------------------------------------------------------

TEST_F(SamplerTest, MemoryTextAndFailure) {
    source->memory = MemoryLoad{100, 64 * GIB, 0};
    // Nothing is available, so used equals total.
    sampler.update_memory_meter();
    EXPECT_EQ(sampler.ram_text, "RAM : 100%  (64.0 / 64.0 Go)");

    // Halves in binary go to even: 1.25 -> 1.2, 2.75 -> 2.8.
    source->memory = MemoryLoad{7, GIB * 11 / 4, GIB * 3 / 2};
    sampler.update_memory_meter();
    EXPECT_EQ(sampler.ram_percent, 7);
    EXPECT_EQ(sampler.ram_text, "RAM : 7%  (1.2 / 2.8 Go)");

    // A failed memory read keeps the last percent and text.
    source->memory.reset();
    sampler.update_memory_meter();
    EXPECT_EQ(sampler.ram_percent, 7);
    EXPECT_EQ(sampler.ram_text, "RAM : 7%  (1.2 / 2.8 Go)");
    EXPECT_EQ(sampler.metrics_snapshot().ram_percent, 7);
}

// ---- network ---------------------------------------------------------------------------

TEST_F(SamplerTest, InterfaceFilters) {
    InterfaceRow down = up_interface("Wi-Fi", 300 * MBIT, 1, 1);
    down.oper_status = OPER_STATUS_DOWN;
    InterfaceRow receive_only = up_interface("Cellular", 0, 1000, 1000);
    receive_only.receive_link_speed = 50 * MBIT;
    source->interfaces = std::vector<InterfaceRow>{
        up_interface("Ethernet", 1000 * MBIT, 700, 300),
        up_interface("Ethernet-WFP Native MAC Layer LightWeight Filter-0000", 1000 * MBIT, 700, 300),
        up_interface("Ethernet-QoS Packet Scheduler-0000", 1000 * MBIT, 700, 300),
        up_interface("Ethernet-WFP 802.3 MAC Layer LightWeight Filter-0000", 1000 * MBIT, 700, 300),
        up_interface("WI-FI-NATIVE MAC LAYER LIGHTWEIGHT FILTER", 1000 * MBIT, 700, 300),
        up_interface("Ethernet-qos PACKET scheduler", 1000 * MBIT, 700, 300),
        down,
        up_interface("Loopback Pseudo-Interface 1", 0, 5000, 5000),
        receive_only,
    };
    // Filter-driver entries are dropped whatever their letter case, as are the down interface and
    // the loopback. That leaves Ethernet, with 700 + 300 bytes at 1000 Mbit/s, and Cellular, with
    // 1000 + 1000 bytes. Cellular's link speed is 0, so its 50 Mbit/s receive speed counts
    // instead, giving 3000 bytes and 1050 Mbit/s.
    const auto totals = sampler.read_network_totals_native();
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->interfaces, 2);
    EXPECT_EQ(totals->total_bytes, 3000u);
    EXPECT_EQ(totals->link_bits, 1050 * MBIT);

    // An unreadable table gives no totals at all, not zeros.
    source->interfaces.reset();
    EXPECT_FALSE(sampler.read_network_totals_native());
}

TEST_F(SamplerTest, RateLevelAndTextBetweenSamples) {
    const struct {
        double dt;
        std::uint64_t bytes;  // counter at this sample
        double level;
        const char* detail;
        const char* why;
    } steps[] = {
        {0, 1000000, 0, "0 Kbits/s", "first sample"},
        {1, 1125000, 1.0, "1.0 Mbits/s", "1 Mbit/s of a 100 Mbit/s link"},
        {0.05, 1150000, 1.0, "1.0 Mbits/s", "50 ms counts as 0.2 s"},
        {1, 1000, 0, "0 Kbits/s", "counter reset counts as no traffic"},
        {0.5, 1000 + 12500000, 100, "200.0 Mbits/s", "beyond the link clamps to 100"},
        {1, 1000 + 12500000 + 15625, 0.125, "125 Kbits/s", "kilobits"},
    };
    // The rate is the counter's rise × 8 over the elapsed seconds, and the level is its share of
    // the link. 125000 bytes in 1 s is 1 Mbit/s, 1 % of 100 Mbit/s. A shorter interval counts as
    // 0.2 s, so 25000 bytes in 50 ms also gives 1 Mbit/s. A falling counter counts as no traffic.
    // 12500000 bytes in 0.5 s is 200 Mbit/s, clamped to 100. 15625 bytes in 1 s is 125 Kbits/s,
    // 0.125 %.
    double now = 50;
    for (const auto& s : steps) {
        now += s.dt;
        source->now = now;
        one_interface(100 * MBIT, s.bytes);
        sampler.update_native_dashboard_metrics();
        EXPECT_DOUBLE_EQ(sampler.network_level, s.level) << s.why;
        EXPECT_EQ(sampler.network_detail, s.detail) << s.why;
        EXPECT_DOUBLE_EQ(snapshot_value("network"), s.level) << s.why;
        EXPECT_TRUE(sampler.network_online);
        EXPECT_EQ(sampler.network_sample->time, now);
        EXPECT_EQ(sampler.network_sample->total_bytes, s.bytes);
    }
}

// A virtual link (no speed in /sys) that is up: online with its real rate, and no share of
// a link made up; once a link of known speed is up, only it is counted.
TEST_F(SamplerTest, AnUpInterfaceOfUnknownSpeedIsOnlineWithItsRate) {
    source->interfaces = std::vector<InterfaceRow>{up_interface("eth0", 0, 1000, 0)};
    sampler.update_native_dashboard_metrics();
    EXPECT_TRUE(sampler.network_online);
    EXPECT_EQ(sampler.network_detail, "0 Kbits/s");
    // 125000 bytes in one second is 1 Mbit/s, but with no known link speed the level stays 0.
    source->interfaces = std::vector<InterfaceRow>{up_interface("eth0", 0, 1000 + 125000, 0)};
    source->now += 1;
    sampler.update_native_dashboard_metrics();
    EXPECT_TRUE(sampler.network_online);
    EXPECT_EQ(sampler.network_level, 0);
    EXPECT_EQ(sampler.network_detail, "1.0 Mbits/s");

    source->interfaces = std::vector<InterfaceRow>{up_interface("eth0", 0, 5000000, 0),
                                                   up_interface("eth1", 10 * MBIT, 0, 0)};
    source->now += 1;
    sampler.update_native_dashboard_metrics();
    source->interfaces = std::vector<InterfaceRow>{up_interface("eth0", 0, 9000000, 0),
                                                   up_interface("eth1", 10 * MBIT, 125000, 0)};
    source->now += 1;
    // Once eth1, with a known speed, is up, eth0's rise of 4000000 bytes is not counted. eth1's
    // 125000 bytes in 1 s is 1 Mbit/s, 10 % of its 10 Mbit/s.
    sampler.update_native_dashboard_metrics();
    EXPECT_DOUBLE_EQ(sampler.network_level, 10.0);
    EXPECT_EQ(sampler.network_detail, "1.0 Mbits/s");

    InterfaceRow down = up_interface("eth0", 0, 9000000, 0);
    down.oper_status = OPER_STATUS_DOWN;
    source->interfaces = std::vector<InterfaceRow>{down};
    source->now += 1;
    sampler.update_native_dashboard_metrics();
    EXPECT_FALSE(sampler.network_online);
}

TEST_F(SamplerTest, NoCountedInterfaceIsOfflineWithoutDividingByZero) {
    // Preset so the test can see whether the first sample writes the text.
    sampler.network_detail = "set elsewhere";
    source->interfaces = std::vector<InterfaceRow>{};
    sampler.update_native_dashboard_metrics();
    EXPECT_FALSE(sampler.network_online);
    EXPECT_EQ(sampler.network_detail, "set elsewhere");  // no interface: the first sample writes no text
    ASSERT_TRUE(sampler.network_sample);
    EXPECT_EQ(sampler.network_sample->link_bits, 0u);

    // Capacity falls back to 1 bit/s: still a finite figure, and no traffic without interfaces.
    source->now += 1;
    sampler.update_native_dashboard_metrics();
    EXPECT_FALSE(sampler.network_online);
    EXPECT_EQ(sampler.network_level, 0);
    EXPECT_EQ(sampler.network_detail, "0 Kbits/s");

    // An interface coming up is counted against its own link from the next sample on.
    one_interface(10 * MBIT, 0);
    source->now += 1;
    sampler.update_native_dashboard_metrics();
    EXPECT_TRUE(sampler.network_online);
    one_interface(10 * MBIT, 125000);
    source->now += 1;
    // The previous sample set the baseline at 0 bytes, so 125000 bytes in 1 s is 1 Mbit/s, 10 % of
    // 10 Mbit/s.
    sampler.update_native_dashboard_metrics();
    EXPECT_DOUBLE_EQ(sampler.network_level, 10.0);
}

TEST_F(SamplerTest, FailedInterfaceTableKeepsFiguresAndRewritesTheSharedLevel) {
    source->now = 100;
    one_interface(100 * MBIT, 0);
    sampler.update_native_dashboard_metrics();
    source->now = 101;
    one_interface(100 * MBIT, 250000);
    sampler.update_native_dashboard_metrics();
    // 250000 bytes in 1 s is 2 Mbit/s, 2 % of 100 Mbit/s.
    ASSERT_DOUBLE_EQ(sampler.network_level, 2.0);

    // The process worker replaced the map; a failed read writes the level back.
    sampler.replace_process_metric_values(
        {{"cpu", 9}, {"ram", 9}, {"gpu", 9}, {"disk", 9}, {"network", 9}, {"processes", 120}});
    source->interfaces.reset();
    source->now = 102;
    // A failed read keeps the level, the text, the online state and the sample taken at time 101.
    // It also writes the network entry back into the replaced map and leaves the map's other
    // entries as the worker set them.
    sampler.update_native_dashboard_metrics();
    EXPECT_DOUBLE_EQ(sampler.network_level, 2.0);
    EXPECT_EQ(sampler.network_detail, "2.0 Mbits/s");
    EXPECT_TRUE(sampler.network_online);
    EXPECT_EQ(sampler.network_sample->time, 101);
    const auto values = sampler.metrics_snapshot().process_metric_values;
    EXPECT_DOUBLE_EQ(values.at("network"), 2.0);
    EXPECT_EQ(values.at("gpu"), 9);
    EXPECT_EQ(values.at("processes"), 120);

    // The rate after the gap spans both seconds since the kept sample.
    source->now = 103;
    one_interface(100 * MBIT, 500000);
    // 500000 − 250000 bytes over 103 − 101 = 2 s is 125000 bytes/s, 1 Mbit/s.
    sampler.update_native_dashboard_metrics();
    EXPECT_EQ(sampler.network_detail, "1.0 Mbits/s");
}

// ---- disk ------------------------------------------------------------------------------

TEST_F(SamplerTest, DiskReadOnceATickAndNoReadingKeepsTheLevel) {
    source->disk_value = std::nullopt;
    // The disk is read once per update even when the reading fails, and a failed reading keeps the
    // starting level 0.
    sampler.update_native_dashboard_metrics();
    sampler.update_native_dashboard_metrics();
    EXPECT_EQ(source->disk_calls, 2);
    EXPECT_EQ(sampler.disk_level, 0);

    source->disk_value = 20;
    sampler.update_native_dashboard_metrics();
    EXPECT_EQ(source->disk_calls, 3);
    EXPECT_EQ(sampler.disk_level, 20);
    EXPECT_EQ(snapshot_value("disk"), 20);
}

TEST_F(SamplerTest, DiskValuesClampedAndFailedReadsKeepTheLevel) {
    const struct {
        std::optional<double> value;
        double level;
        const char* why;
    } steps[] = {
        {42.5, 42.5, "plain value"},
        {std::nullopt, 42.5, "failed reading"},
        {250, 100, "several busy disks"},
        {std::nullopt, 100, "failed reading after a clamp"},
        {-3, 0, "below 0"},
        {std::nan(""), 0, "not a number"},
    };
    for (const auto& s : steps) {
        source->disk_value = s.value;
        // The disk entry is reset to −1 before each update, so the check proves it is rewritten
        // every time, from the kept level after a failed read too. Values clamp to 0..100, and NaN
        // becomes 0.
        sampler.replace_process_metric_values({{"cpu", 0}, {"ram", 0}, {"gpu", 0}, {"disk", -1}, {"network", 0}});
        sampler.update_native_dashboard_metrics();
        EXPECT_EQ(sampler.disk_level, s.level) << s.why;
        EXPECT_EQ(snapshot_value("disk"), s.level) << s.why;
    }
}

TEST_F(SamplerTest, TickCountPassesThroughInFull) {
    source->ticks = (1ull << 31) + 5;
    // 2^31 + 5 ms comes back whole. 2147483653 ms is 24 days with 73883653 ms left, which is 20 h
    // with 1883653 ms left, which is 31 min.
    EXPECT_EQ(sampler.get_tick_count_ms(), (1ull << 31) + 5);
    EXPECT_EQ(format_uptime_ms(sampler.get_tick_count_ms()), "24 j 20 h 31 min");
}
