/*
 * Checks the Windows metrics source against the real system calls and then through MetricSampler.
 * FILETIME conversion must put the high word above the low one; two CPU time readings taken across
 * 150 ms of busy spinning must grow; memory, interface and clock figures must stay in plausible
 * ranges; and a sampler ticked twice must give figures in range. The disk test runs its sampler
 * part only where the disk counter gives no value, checking that the last disk level is kept.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "core/monitoring/metric_sampler.h"
#include "platform/platform.h"
#include "platform/windows/win_api.h"

namespace tovrin {
namespace {

// FILETIME lists the low word first, so {5, 1} is 1 × 2^32 + 5 = 0x100000005; the all-ones case
// shows no bit lost at the top.
TEST(FiletimeToInt, HighWordCountsAsTwoToThe32) {
    using platform::filetime_to_int;
    EXPECT_EQ(filetime_to_int(FILETIME{0, 0}), 0u);
    EXPECT_EQ(filetime_to_int(FILETIME{0xFFFFFFFFu, 0}), 0xFFFFFFFFull);
    EXPECT_EQ(filetime_to_int(FILETIME{5, 1}), 0x100000005ull);
    EXPECT_EQ(filetime_to_int(FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu}), 0xFFFFFFFFFFFFFFFFull);
}

TEST(WinMetrics, SystemCallsGiveSaneFigures) {
    auto source = platform::make_metrics_source();

    const auto first = source->system_times();
    ASSERT_TRUE(first);
    // GetSystemTimes counts idle time within kernel time, so kernel is never below idle.
    EXPECT_GE(first->kernel, first->idle);
    // A busy loop rather than a sleep, so processor time counted between the two readings must
    // rise.
    const ULONGLONG spin_until = GetTickCount64() + 150;
    while (GetTickCount64() < spin_until) {
    }
    const auto second = source->system_times();
    ASSERT_TRUE(second);
    EXPECT_GT(second->kernel + second->user, first->kernel + first->user);
    EXPECT_GE(second->idle, first->idle);

    const auto memory = source->memory_status();
    ASSERT_TRUE(memory);
    EXPECT_LE(memory->available_bytes, memory->total_bytes);
    EXPECT_LE(memory->load_percent, 100u);

    const auto rows = source->interface_table();
    ASSERT_TRUE(rows);
    for (const auto& row : *rows) {
        EXPECT_FALSE(row.alias.empty());
        // Operational status must lie in 1 to 7, the range of the IF_OPER_STATUS values.
        EXPECT_GE(row.oper_status, 1u);
        EXPECT_LE(row.oper_status, 7u);
    }

    const std::uint64_t ticks = source->tick_count_ms();
    EXPECT_GT(ticks, 0u);
    // GetTickCount64 is read after the source's own reading, so the source can't be ahead of it.
    EXPECT_LE(ticks, GetTickCount64());
    const double t0 = source->now_seconds();
    Sleep(60);
    // A 60 ms sleep checked against 0.05 s leaves room for clock granularity.
    EXPECT_GE(source->now_seconds() - t0, 0.05);
}

TEST(WinMetrics, SamplerTicksOnTheRealCalls) {
    MetricSampler sampler(platform::make_metrics_source());
    // Two ticks 250 ms apart give the sampler a pair of readings to derive CPU use from; ram_text
    // must carry the RAM prefix and not the placeholder.
    sampler.tick_sample();
    Sleep(250);
    sampler.tick_sample();
    EXPECT_GE(sampler.cpu_percent, 0);
    EXPECT_LE(sampler.cpu_percent, 100);
    EXPECT_EQ(sampler.ram_text.rfind("RAM : ", 0), 0u) << sampler.ram_text;
    EXPECT_NE(sampler.ram_text, "RAM : -");
    EXPECT_TRUE(sampler.network_sample);
    EXPECT_GE(sampler.network_level, 0.0);
    EXPECT_LE(sampler.network_level, 100.0);
    EXPECT_NE(format_uptime_ms(sampler.get_tick_count_ms()), "-");
}

// The first disk reading only sets a starting point; if the second holds a value the counter works
// here and the test is skipped. Otherwise a sampler primed with 12.5 must keep that figure through
// two ticks, in disk_level and in the snapshot's disk entry.
TEST(WinMetrics, RefusedDiskCounterLeavesTheDiskFigure) {
    auto source = platform::make_metrics_source();
    EXPECT_FALSE(source->disk_busy_percent());  // the starting point only, or refused
    Sleep(100);
    if (const auto value = source->disk_busy_percent()) {
        // Real Windows: the counter opens and reads a plausible figure.
        EXPECT_GE(*value, 0.0);
        GTEST_SKIP() << "the disk counter opened here; the refusal path needs a system that refuses it";
    }

    MetricSampler sampler(std::move(source));
    sampler.disk_level = 12.5;
    sampler.tick_sample();
    sampler.tick_sample();
    EXPECT_EQ(sampler.disk_level, 12.5);
    EXPECT_EQ(sampler.metrics_snapshot().process_metric_values.at("disk"), 12.5);
}

}  // namespace
}  // namespace tovrin
