// One process sample read from the system's table against one tasklist run, the program the
// table replaced (under Wine the stub's start-up cost is the floor of the second).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/processes/tasklist.h"
#include "platform/platform.h"
#include "platform/windows/process_source_win.h"

namespace {

void BM_ProcessSampleFromTheSystemTable(benchmark::State& state) {
    std::shared_ptr<tovrin::ProcessRunner> runner = tovrin::platform::make_process_runner();
    tovrin::platform::WindowsProcessSource source(runner);
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto listing = source.list_processes();
        if (!listing) {
            state.SkipWithError("the process table could not be read");
            break;
        }
        listed = listing->entries.size();
        benchmark::DoNotOptimize(listing);
    }
    state.counters["processes"] = static_cast<double>(listed);
}
BENCHMARK(BM_ProcessSampleFromTheSystemTable)->Unit(benchmark::kMillisecond);

void BM_OneTasklistRun(benchmark::State& state) {
    const auto runner = tovrin::platform::make_process_runner();
    tovrin::RunOptions options;
    options.timeout_seconds = 10.0;
    for (auto _ : state) {
        const auto result = runner->run(tovrin::tasklist_argv(), options);
        if (!result.started) {
            state.SkipWithError("tasklist did not start");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_OneTasklistRun)->Unit(benchmark::kMillisecond);

}  // namespace
