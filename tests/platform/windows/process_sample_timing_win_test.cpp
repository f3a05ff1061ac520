// One process sample read from the system's table against one tasklist run, timed under
// Wine or Windows (no Google Benchmark is built for Windows). Prints the figures; run alone
// with `bash scripts/test-windows --no-build -R ProcessSampleTiming`.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/processes/tasklist.h"
#include "platform/platform.h"
#include "platform/windows/process_source_win.h"

namespace tovrin::platform {
namespace {

template <typename Step>
double median_ms(int rounds, Step step) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TEST(ProcessSampleTiming, TheTableSampleCostsLessThanOneTasklistRun) {
    auto runner = make_process_runner();
    std::shared_ptr<ProcessRunner> shared = std::move(runner);
    WindowsProcessSource table_source(shared);
    std::size_t listed = 0;
    const double table_ms = median_ms(7, [&] {
        const auto listing = table_source.list_processes();
        ASSERT_TRUE(listing);
        listed = listing->entries.size();
    });
    RunOptions options;
    options.timeout_seconds = 10.0;
    bool started = true;
    const double tasklist_ms = median_ms(7, [&] { started = shared->run(tasklist_argv(), options).started && started; });
    std::printf("one sample: system table %.2f ms (%zu processes), one tasklist run %.2f ms\n", table_ms, listed,
                tasklist_ms);
    ASSERT_TRUE(started) << "tasklist did not start";
    EXPECT_LT(table_ms, tasklist_ms);
}

}  // namespace
}  // namespace tovrin::platform
