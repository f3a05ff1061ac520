// Cost of one process sample off the GUI thread: the /proc pass, the processor loads and the
// rows, on this machine and on a generated tree of 600 processes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/processes/process_feature.h"
#include "platform/linux/process_source_linux.h"

namespace {

void sample(benchmark::State& state, tovrin::ProcessSource& source) {
    // One tracker lives across all iterations, as it does between the program's own samples.
    tovrin::ProcessCpuTracker tracker;
    const std::map<std::string, double> metrics{{"gpu", 0.0}, {"disk", 1.0}, {"network", 2.0}};
    std::size_t rows = 0;
    for (auto _ : state) {
        auto s = tovrin::read_process_sample(source, tracker, tovrin::Language::fr, metrics, 10, 20);
        // Keeps the row count of the last sample, or 0 when a sample came back empty.
        rows = s ? s->rows.size() : 0;
        benchmark::DoNotOptimize(s);
    }
    state.counters["processes"] = static_cast<double>(rows);
}

void BM_ProcessSampleThisMachine(benchmark::State& state) {
    tovrin::platform::LinuxProcessSource source;
    sample(state, source);
}
BENCHMARK(BM_ProcessSampleThisMachine)->Unit(benchmark::kMillisecond);

// 600 processes as /proc shows them: stat of each, cmdline where the name is cut short.
std::filesystem::path make_tree() {
    // Named by process id so simultaneous runs do not share a tree.
    const auto root = std::filesystem::temp_directory_path() / ("tovrin_bench_proc_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "proc");
    std::ofstream(root / "proc" / "uptime") << "5000.25 9000.00\n";
    for (int i = 0; i < 600; ++i) {
        const int pid = 1000 + i;
        const auto dir = root / "proc" / std::to_string(pid);
        std::filesystem::create_directories(dir);
        // Every tenth process, 60 of the 600, gets a 15-character name standing for one cut short,
        // plus the cmdline below. The other fields derived from i keep any two rows from being
        // identical.
        const std::string comm = i % 10 == 0 ? "a-long-daemon-n" : "proc" + std::to_string(i);
        std::ofstream(dir / "stat") << pid << " (" << comm << ") S 1 " << pid << ' ' << pid
                                    << " 0 -1 4194304 100 0 0 0 " << i * 3 << ' ' << i << " 0 0 20 0 4 0 " << 1000 + i
                                    << " 123456789 " << 100 + i << " 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
        // Arguments are separated and ended by NUL bytes, as /proc writes them.
        if (i % 10 == 0) std::ofstream(dir / "cmdline") << "/usr/bin/a-long-daemon-name" << '\0' << "--flag" << '\0';
    }
    return root;
}

void BM_ProcessSampleFixture600(benchmark::State& state) {
    // Built before the timed loop, so writing the tree is not measured.
    const auto root = make_tree();
    // Fixed tick rate, page size and processor count make the figures the same on any machine
    // running the benchmark.
    tovrin::platform::LinuxProcessSource source(root, nullptr, {.clock_ticks = 100, .page_size = 4096, .cpu_count = 2});
    sample(state, source);
    // Removed only after the loop ends.
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ProcessSampleFixture600)->Unit(benchmark::kMillisecond);

}  // namespace
