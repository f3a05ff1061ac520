// Cost of one sampling tick of the main window on this machine's backend.
#include <benchmark/benchmark.h>

#include "core/monitoring/metric_sampler.h"
#include "platform/platform.h"

namespace {

void BM_SamplingTick(benchmark::State& state) {
    tovrin::MetricSampler sampler(tovrin::platform::make_metrics_source());
    // tick_sample runs processor, memory, then update_native_dashboard_metrics (network, disk).
    sampler.tick_sample();  // opens the disk counter, as the first tick of the window does
    for (auto _ : state) {
        sampler.tick_sample();
        benchmark::DoNotOptimize(sampler.cpu_percent);
        benchmark::DoNotOptimize(sampler.network_level);
        benchmark::DoNotOptimize(sampler.disk_level);
    }
}
BENCHMARK(BM_SamplingTick)->Unit(benchmark::kMicrosecond);

}  // namespace
