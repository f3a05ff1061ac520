// The PDF engine against the qpdf command line on the same documents in the same run:
// merging 50 documents of 40 pages, and extracting 1,000 pages of a 2,000-page document.
// Run: bench/pdf_bench --benchmark_min_time=1 (the command-line half is skipped, saying
// so, when no qpdf program is on the search path).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tools/pdf_tools.h"
#include "pdf/pdf_engine_factory.h"
#include "pdf/pdf_samples.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Documents {
    Documents() {
        // The process id in the name keeps simultaneous runs apart. The remove_all clears anything
        // left in a folder of the same name before the documents are made.
        dir = fs::temp_directory_path() / ("tovrin-pdf-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int i = 0; i < 50; ++i) {
            sources.push_back(dir / ("doc" + std::to_string(i) + ".pdf"));
            tovrin::testing::make_pdf(sources.back(), 40, "Doc " + std::to_string(i));
        }
        large = dir / "large.pdf";
        tovrin::testing::make_pdf(large, 2000, "Page");
    }
    // The error_code form keeps a failed removal at program exit from throwing.
    ~Documents() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, large;
    std::vector<fs::path> sources;
};

// Built on the first call, before that benchmark's timed loop. It is shared by all four benchmarks
// and removed at exit, so the documents are generated once per run.
Documents& documents() {
    static Documents docs;
    return docs;
}

// Walks PATH entry by entry, split on ':', and returns the first folder holding a qpdf entry. An
// empty entry, as in "/usr/bin::/bin", gives a candidate with no parent folder and is skipped. An
// unset or empty PATH returns an empty string, which the callers take as "skip".
std::string qpdf_program() {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "qpdf";
        if (!candidate.parent_path().empty() && fs::exists(candidate)) return candidate.string();
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return {};
}

// save_pdf_output returns text only on failure. That text becomes the benchmark's error, so a
// broken engine result is reported instead of timed.
void save(std::unique_ptr<tovrin::PdfOutput> output, const fs::path& target, benchmark::State& state) {
    if (const auto failed = tovrin::extra_tools::save_pdf_output(std::move(output), target, {}, {}))
        state.SkipWithError(failed->c_str());
}

void run_cli(const std::vector<std::string>& args, benchmark::State& state) {
    // Static, so one runner is made once and shared by both command-line benchmarks.
    static const auto runner = tovrin::platform::make_process_runner();
    const tovrin::RunResult result = runner->run(args, {});
    // A failure to start and a non-zero exit are both reported, with qpdf's error output attached.
    if (!result.started || result.exit_code != 0) state.SkipWithError(("qpdf failed: " + result.err).c_str());
}

void BM_MergeEngine(benchmark::State& state) {
    auto& docs = documents();
    const auto engine = tovrin::pdf::make_pdf_engine();
    // Each iteration merges and writes merged.pdf over the previous one, so writing the file is
    // part of the measured time, as it is for qpdf.
    for (auto _ : state) save(engine->merge(docs.sources), docs.dir / "merged.pdf", state);
}

void BM_MergeQpdfCommandLine(benchmark::State& state) {
    const std::string qpdf = qpdf_program();
    if (qpdf.empty()) {
        state.SkipWithError("no qpdf program on the search path: command-line half skipped");
        return;
    }
    auto& docs = documents();
    // The arguments read: start from an empty document, append every page of each source in order,
    // then "--" ends the page list before the output file.
    std::vector<std::string> args = {qpdf, "--empty", "--pages"};
    for (const auto& source : docs.sources) args.push_back(source.string());
    args.insert(args.end(), {"--", (docs.dir / "merged_cli.pdf").string()});
    // The argument list is built once, outside the loop, so only the qpdf run itself is timed.
    for (auto _ : state) run_cli(args, state);
}

void BM_ExtractEngine(benchmark::State& state) {
    auto& docs = documents();
    const auto engine = tovrin::pdf::make_pdf_engine();
    for (auto _ : state)
        save(engine->extract(docs.large, [](int total) { return tovrin::extra_tools::_parse_pages("1-1000", total); }),
             docs.dir / "extracted.pdf", state);
}

void BM_ExtractQpdfCommandLine(benchmark::State& state) {
    const std::string qpdf = qpdf_program();
    if (qpdf.empty()) {
        state.SkipWithError("no qpdf program on the search path: command-line half skipped");
        return;
    }
    auto& docs = documents();
    // The same range as the engine's extraction, so both write 1,000 pages.
    const std::vector<std::string> args = {qpdf, "--empty", "--pages", docs.large.string(), "1-1000", "--",
                                           (docs.dir / "extracted_cli.pdf").string()};
    for (auto _ : state) run_cli(args, state);
}

}  // namespace

// Wall-clock time is needed because the qpdf work happens in a child process, which this process's
// CPU time would not count; all four use it so their figures compare.
BENCHMARK(BM_MergeEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeQpdfCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractQpdfCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();
