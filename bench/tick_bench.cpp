// Cost of one sampling tick of the main window on this machine's backend.
#include <benchmark/benchmark.h>

#include "core/monitoring/dashboard.h"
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

// The whole tick: sampling, then every display list the Home page redraws (five metric cards,
// the quick information and the Internet card). Painting by Qt is not included.
void BM_FullTick(benchmark::State& state) {
    tovrin::MetricSampler sampler(tovrin::platform::make_metrics_source());
    const auto record = tovrin::platform::make_system_info_source()->fetch_system_info_fast();
    sampler.tick_sample();
    tovrin::draw::DisplayList cards[5], quick, network;
    std::map<std::string, double> displayed;
    const tovrin::DrawContext ctx = tovrin::draw_context_for(tovrin::Theme::dark, tovrin::Language::fr);
    for (auto _ : state) {
        sampler.tick_sample();
        tovrin::DashboardFigures f;
        f.cpu_percent = sampler.cpu_percent;
        f.cpu_sampled = sampler.cpu_sampled;
        f.ram_percent = sampler.ram_percent;
        f.ram_sampled = sampler.ram_sampled;
        f.ram_text = sampler.ram_text;
        f.ram_amounts = sampler.ram_amounts;
        f.disk_level = sampler.disk_level;
        f.disk_sampled = sampler.disk_sampled;
        f.network_level = sampler.network_level;
        f.network_sampled = sampler.network_sampled;
        f.network_detail = sampler.network_detail;
        f.network_online = sampler.network_online;
        int i = 0;
        for (const auto& card : tovrin::METRIC_CARDS()) {
            const std::string key(card.key);
            const auto value = tovrin::metric_card_value(key, f, ctx.lang);
            std::optional<double> shown;
            if (value.value) {
                auto it = displayed.find(key);
                shown = displayed[key] = tovrin::ease_toward(
                    it == displayed.end() ? std::nullopt : std::optional(it->second), *value.value);
            }
            tovrin::draw_dashboard_metric(cards[i++], ctx, 180, 132, card, shown, value.detail, tovrin::Host::linux);
        }
        tovrin::draw_dashboard_quick_info(quick, *ctx.palette, 760, 300,
                                          tovrin::quick_info_rows(record, f.ram_text, "Lyon, France", "", ctx.lang,
                                                                  tovrin::Host::linux));
        tovrin::draw_network_card(network, ctx, 204, 136, {true, false, false, 42, true});
        benchmark::DoNotOptimize(network.revision());
    }
}
BENCHMARK(BM_FullTick)->Unit(benchmark::kMicrosecond);

}  // namespace
