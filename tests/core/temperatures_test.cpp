/*
 * Tests the temperature pipeline. Several parsers turn PowerShell monitor JSON, nvidia-smi CSV
 * lines, disk reliability counters and kernel millidegree files into TemperatureReading triples of
 * kind, name and value text. Separate tests cover the name rules that pick a kind, rounding,
 * case-folded deduplication, the threaded collector with its time window, and the Windows sources.
 * Those sources run against a ScriptedRunner that replays canned process results for exact
 * argument vectors.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/sysinfo/temperatures.h"
#include "core/text/case_fold.h"
#include "core/sysinfo/temperature_collection.h"
#include "fakes/scripted_runner.h"

namespace tovrin {
namespace {

using testing::exited;
using testing::ScriptedRunner;
using testing::timed_out;

using R = TemperatureReading;

// Empty text, null, plain text and a bare number all give nothing, and a single object counts as a
// list of one. The leading UTF-8 BOM is skipped. An empty name becomes the kind ("Sonde"). String,
// boolean, 0 and 125 values are refused, but 124.6 is kept and shown as 125, so the range is
// checked before rounding. Broken JSON drops every entry, even a valid first one.
TEST(MonitorJson, ShapesOfPowerShellOutput) {
    struct Case {
        const char* output;
        std::vector<R> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"null", {}},
        {"WARNING: something went wrong", {}},
        {"42", {}},
        {R"({"Name":"CPU Package","Parent":"/intelcpu/0","Value":52.5})", {{"CPU", "CPU Package", "52 °C"}}},
        {"\xEF\xBB\xBF" R"([{"Name":"GPU Hot Spot","Parent":"/gpu/0","Value":61.2},)"
         R"({"Name":"Temperature #1","Parent":"/lpc/nct6798d","Value":33.5},)"
         R"({"Name":"","Value":40},{"Name":"X","Value":"40"},{"Name":"Y","Value":true},)"
         R"({"Name":"Z","Value":0},{"Name":"W","Value":125},{"Name":"Edge","Value":124.6}])",
         {{"GPU", "GPU Hot Spot", "61 °C"},
          {"Sonde", "Temperature #1", "34 °C"},
          {"Sonde", "Sonde", "40 °C"},
          {"Sonde", "Edge", "125 °C"}}},
        {R"([{"Name":"A","Value":40}, broken)", {}},
    };
    // Streaming the raw output into the failure message names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(parse_monitor_json(c.output), c.expected) << c.output;
}

// Rows are tried in order against the name and then the parent path, for example "/nvme/0" gives
// Disque. With no match, as for "/lpc/nct6798d", the kind is Sonde.
TEST(TemperatureKind, FirstMatchingRowWins) {
    EXPECT_EQ(temperature_kind("CPU Package", ""), "CPU");
    EXPECT_EQ(temperature_kind("Core Max", ""), "CPU");
    EXPECT_EQ(temperature_kind("Tctl", ""), "CPU");
    EXPECT_EQ(temperature_kind("GPU Core", ""), "CPU");  // "core" comes before "gpu"
    EXPECT_EQ(temperature_kind("Hot Spot", "/gpu-nvidia/0"), "GPU");
    EXPECT_EQ(temperature_kind("Graphics", ""), "GPU");
    EXPECT_EQ(temperature_kind("Temperature", "/nvme/0"), "Disque");
    EXPECT_EQ(temperature_kind("GPU Drive", ""), "GPU");  // "gpu" comes before "drive"
    EXPECT_EQ(temperature_kind("Temperature #1", "/lpc/nct6798d"), "Sonde");
}

// Exact halves round to the even neighbour: 52.5 gives 52, while 53.5 gives 54 and 33.5 gives 34.
TEST(WholeDegrees, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(whole_degrees_text(52.5), "52 °C");
    EXPECT_EQ(whole_degrees_text(53.5), "54 °C");
    EXPECT_EQ(whole_degrees_text(33.5), "34 °C");
    EXPECT_EQ(whole_degrees_text(47.49), "47 °C");
}

// Each line is split at its last comma and the name is trimmed. The value must be a whole number
// strictly between 0 and 125, and a trailing \r or padding is tolerated.
TEST(NvidiaSmi, LineRules) {
    EXPECT_EQ(parse_nvidia_smi_temperatures("NVIDIA GeForce RTX 3070, 48\r\n"),
              (std::vector<R>{{"GPU", "NVIDIA GeForce RTX 3070", "48 °C"}}));
    // Last comma splits; [N/A], decimals, 0 and 125 are refused, the rest goes on.
    EXPECT_EQ(parse_nvidia_smi_temperatures("Card, with comma, 50\nB, [N/A]\nC, 47.5\nD, 0\nE, 125\nF,  61 \n"),
              (std::vector<R>{{"GPU", "Card, with comma", "50 °C"}, {"GPU", "F", "61 °C"}}));
    // A line without a comma (an error message) ends the source.
    EXPECT_EQ(parse_nvidia_smi_temperatures("A, 40\nNVIDIA-SMI has failed because it couldn't communicate\nB, 41\n"),
              (std::vector<R>{{"GPU", "A", "40 °C"}}));
    // Empty output yields no readings rather than a failure.
    EXPECT_TRUE(parse_nvidia_smi_temperatures("").empty());
}

// Unlike the other sources, disk values keep a half degree ("36.5 °C") but print 40.0 as "40 °C".
// 0 and 130 are refused, a null name becomes "Stockage", and a null counter drops the disk.
TEST(ReliabilityCounters, DisksAsReported) {
    EXPECT_EQ(parse_reliability_counters(R"([{"Name":"Samsung SSD 980","Temperature":38},)"
                                         R"({"Name":"WDC","Temperature":0},{"Name":null,"Temperature":41},)"
                                         R"({"Name":"Half","Temperature":36.5},{"Name":"Big","Temperature":130},)"
                                         R"({"Name":"NoCounter","Temperature":null}])"),
              (std::vector<R>{{"Disque", "Samsung SSD 980", "38 °C"},
                              {"Disque", "Stockage", "41 °C"},
                              {"Disque", "Half", "36.5 °C"}}));
    EXPECT_EQ(parse_reliability_counters(R"({"Name":"One","Temperature":40.0})"),
              (std::vector<R>{{"Disque", "One", "40 °C"}}));
    EXPECT_TRUE(parse_reliability_counters("null").empty());
}

// Kind and name are compared after case folding and the value byte for byte, and the first of each
// group is kept in input order. So "CPU PACKAGE" at 53 °C survives, and "straße" folds to
// "strasse" to match "STRASSE".
TEST(Dedupe, KindAndNameFoldedValueExact) {
    const std::vector<R> in = {
        {"CPU", "CPU Package", "52 °C"}, {"cpu", "cpu package", "52 °C"}, {"CPU", "CPU PACKAGE", "53 °C"},
        {"Disque", "STRASSE", "40 °C"},  {"Disque", "straße", "40 °C"},   {"Sonde", "ÉTAT", "30 °C"},
        {"Sonde", "état", "30 °C"},      {"Sonde", "ДИСК", "30 °C"},      {"Sonde", "диск", "30 °C"},
    };
    EXPECT_EQ(dedupe_readings(in), (std::vector<R>{{"CPU", "CPU Package", "52 °C"},
                                                   {"CPU", "CPU PACKAGE", "53 °C"},
                                                   {"Disque", "STRASSE", "40 °C"},
                                                   {"Sonde", "ÉTAT", "30 °C"},
                                                   {"Sonde", "ДИСК", "30 °C"}}));
}

// Folding covers Latin-1, Latin Extended, Greek and Cyrillic capitals. The final sigma ς folds to
// σ, ß expands to "ss", and the symbols × and ÷ stay as they are.
TEST(CaseFold, CoveredScripts) {
    EXPECT_EQ(case_fold("ABC xyz"), "abc xyz");
    EXPECT_EQ(case_fold("ÀÉÎÕÜ Ÿ"), "àéîõü ÿ");
    EXPECT_EQ(case_fold("ĄĆĘŁŃŚŹŻ"), "ąćęłńśźż");
    EXPECT_EQ(case_fold("ΣΊΣΥΦΟΣ ς"), "σίσυφοσ σ");
    EXPECT_EQ(case_fold("ЁЖЩ"), "ёжщ");
    EXPECT_EQ(case_fold("Maße"), "masse");
    EXPECT_EQ(case_fold("×÷"), "×÷");
}

// Each source says when it ends (its thread's clock) and which stage its hand-over opens;
// the hand-over reads the clock under the collector's lock, so stages follow hand-overs.
thread_local double tl_now = 100;
// The main thread keeps tl_now at 100 and tl_signal at 0, so clock reads outside the sources
// change no stage. The window starts at 100: source 0 ends 7.5 s later and is kept, source 2 ends
// 8.5 s later and is dropped.
thread_local int tl_signal = 0;

TEST(CollectWindow, SlowSourceDroppedOthersInFinishingOrder) {
    std::atomic<int> stage{0};
    // Reading the clock on a source thread publishes that thread's signal into stage, which is how
    // the hand-over order becomes visible to the other sources.
    const auto clock = [&stage] {
        if (tl_signal) stage = tl_signal;
        return tl_now;
    };
    // Spins until the required hand-over has happened, so each source's finishing order is forced
    // rather than left to the scheduler.
    const auto wait_for = [&stage](int s) {
        while (stage.load() < s) std::this_thread::yield();
    };
    const auto ends = [](double at, int signal) {
        tl_now = at;
        tl_signal = signal;
    };
    // Source 1 ends first, source 2 after 8 s, source 0 last but within the window.
    std::vector<TemperatureSource> sources = {
        [&] {
            // Source 0 finishes only after source 2 has handed over, giving the order 1, 2, 0.
            wait_for(2);
            ends(107.5, 3);
            return std::vector<R>{{"CPU", "late", "50 °C"}, {"GPU", "dup", "40 °C"}};
        },
        [&] {
            ends(101, 1);
            return std::vector<R>{{"GPU", "first", "41 °C"}, {"GPU", "DUP", "40 °C"}};
        },
        [&]() -> std::vector<R> {
            // Source 2 waits for source 1's hand-over.
            wait_for(1);
            ends(108.5, 2);
            return {{"Disque", "slow", "30 °C"}};
        },
    };
    // Readings come in hand-over order and the late source 2 adds nothing. "dup" from source 0
    // folds equal to the earlier "DUP" from source 1 and is dropped.
    EXPECT_EQ(collect_from_sources(sources, clock),
              (std::vector<R>{{"GPU", "first", "41 °C"}, {"GPU", "DUP", "40 °C"}, {"CPU", "late", "50 °C"}}));

    // A throwing source counts as one without readings.
    stage = 0;
    // The throwing source still sets stage 1 through its hand-over's clock read; without that,
    // source 2 would wait forever.
    sources[1] = [&]() -> std::vector<R> {
        ends(101, 1);
        throw std::runtime_error("broken");
    };
    // With "DUP" gone, the lowercase "dup" from source 0 is no longer a duplicate and stays.
    EXPECT_EQ(collect_from_sources(sources, clock), (std::vector<R>{{"CPU", "late", "50 °C"}, {"GPU", "dup", "40 °C"}}));
}

// The space in the directory means the expected argv only matches if the collector builds its
// program paths from this directory unchanged.
const std::string WINDOWS = "D:\\Win dows";
// The exact argument vector the collector must pass for a PowerShell script, with the script as
// the fifth element.
std::vector<std::string> ps(const char* script) {
    return {WINDOWS + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "-NoProfile", "-NonInteractive",
            "-Command", script};
}
const std::vector<std::string> NVIDIA = {WINDOWS + "\\System32\\nvidia-smi.exe", "--query-gpu=name,temperature.gpu",
                                         "--format=csv,noheader,nounits"};

TEST(WindowsSources, EachGivesWhatItValidlyRead) {
    ScriptedRunner runner;
    runner.on(ps(MONITOR_SCRIPT), exited(0, R"({"Name":"CPU Package","Parent":"/amdcpu/0","Value":55.5})"));
    runner.on(NVIDIA, exited(0, "NVIDIA GeForce RTX 3070, 48\n"));
    runner.on(ps(DISK_SCRIPT), exited(0, R"([{"Name":"Samsung SSD","Temperature":38}])"));
    const auto readings = collect_hardware_temperatures(runner, WINDOWS);
    ASSERT_EQ(readings.size(), 3u);
    // The monitor value 55.5 rounds to the even 56.
    EXPECT_NE(std::find(readings.begin(), readings.end(), R{"CPU", "CPU Package", "56 °C"}), readings.end());
    EXPECT_NE(std::find(readings.begin(), readings.end(), R{"GPU", "NVIDIA GeForce RTX 3070", "48 °C"}), readings.end());
    EXPECT_NE(std::find(readings.begin(), readings.end(), R{"Disque", "Samsung SSD", "38 °C"}), readings.end());
    // Each call must carry a time-out: 5 s for nvidia-smi, 6 s for the monitor script and 7 s for
    // the disk script, which is told apart by argv[4].
    for (const auto& call : runner.calls()) {
        ASSERT_TRUE(call.options.timeout_seconds);
        const double expected = call.argv[0] == NVIDIA[0] ? 5 : call.argv[4] == MONITOR_SCRIPT ? 6 : 7;
        EXPECT_EQ(*call.options.timeout_seconds, expected);
    }

    // A failed nvidia-smi, a timed-out monitor query and text instead of JSON give nothing.
    ScriptedRunner broken;
    broken.on(ps(MONITOR_SCRIPT), timed_out());
    // A non-zero exit code discards output that would otherwise parse.
    broken.on(NVIDIA, exited(9, "NVIDIA GeForce RTX 3070, 48\n"));
    broken.on(ps(DISK_SCRIPT), exited(0, "Get-PhysicalDisk : Access denied"));
    EXPECT_TRUE(collect_hardware_temperatures(broken, WINDOWS).empty());
}

}  // namespace
}  // namespace tovrin

namespace tovrin {
namespace {

// Only a decimal integer with surrounding white space is accepted, read as thousandths of a
// degree: "52500" gives 52.5. Decimals, exponents, units, a lone sign and an 11-digit value give
// nullopt.
TEST(KernelSensorFile, MillidegreesOnly) {
    EXPECT_EQ(parse_millidegrees("52500\n"), 52.5);
    EXPECT_EQ(parse_millidegrees(" -5000 "), -5.0);
    for (const char* bad : {"", "-", "garbage", "52.5", "1e5", "12345678901", "42 C"})
        EXPECT_EQ(parse_millidegrees(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tovrin
