// Process rows, the tasklist listing, classification, sort, filter, history and CPU loads.
#include <gtest/gtest.h>

#include "core/processes/process_cpu.h"
#include "core/processes/process_details.h"
#include "core/processes/process_rows.h"
#include "core/processes/process_view.h"
#include "core/processes/tasklist.h"
#include "fakes/scripted_runner.h"

namespace tovrin {
namespace {

using testing::exited;
using testing::ScriptedRunner;

// Of ten lines, seven records are kept. The dropped ones are the record with four fields, the one
// whose PID is not decimal, and the blank line. Comma, no-break space and dot all act as digit
// grouping, so each memory value is 12345 K, times 1024 bytes. "N/A" reads 0. The invalid byte
// becomes U+FFFD, and a doubled quote becomes one quote. Both CRLF and LF endings are accepted,
// and so is a final line with no ending.
TEST(Tasklist, ReadsNamePidAndMemoryOfEveryUsableRecord) {
    const std::string csv =
        "\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
        "\"a,b.exe\",\"12\",\"Console\",\"1\",\"12,345 K\"\r\n"          // quoted comma
        "\"nbsp.exe\",\"13\",\"Console\",\"1\",\"12\xC2\xA0" "345 Ko\"\r\n"  // French grouping
        "\"dot.exe\",\"14\",\"Console\",\"1\",\"12.345 K\"\r\n"
        "\"na.exe\",\"15\",\"Console\",\"1\",\"N/A\"\r\n"
        "\"short.exe\",\"16\",\"Console\",\"1\"\r\n"                     // four fields: skipped
        "\"nopid.exe\",\"x7\",\"Console\",\"1\",\"5 K\"\r\n"             // PID not decimal: skipped
        "\r\n"
        "\"bad\xFF.exe\",\"17\",\"Console\",\"1\",\"2 048 K\"\n"
        "\"quote\"\"d.exe\",\"18\",\"Console\",\"1\",\"0 K\"";
    const auto rows = parse_tasklist_csv(csv);
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::pair<std::string, double>> expected = {
        {"System Idle Process", 8 * 1024.0}, {"a,b.exe", 12345 * 1024.0}, {"nbsp.exe", 12345 * 1024.0},
        {"dot.exe", 12345 * 1024.0},        {"na.exe", 0},              {"bad\xEF\xBF\xBD.exe", 2048 * 1024.0},
        {"quote\"d.exe", 0}};
    const long long pids[] = {0, 12, 13, 14, 15, 17, 18};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].first) << i;
        EXPECT_EQ(rows[i].pid, pids[i]) << i;
        EXPECT_EQ(rows[i].ram_bytes, expected[i].second) << i;
        EXPECT_FALSE(rows[i].cpu_seconds) << i;
    }
}

// The result is nullopt when tasklist is missing, exits with 1 despite valid output, times out,
// prints nothing usable, or prints output cut short. The caller then keeps its previous rows. A
// good run is called with "/fo csv /nh" and a 4-second timeout.
TEST(Tasklist, ARunThatFailsOrListsNothingKeepsWhatTheCallerHas) {
    ScriptedRunner runner;
    EXPECT_FALSE(read_tasklist(runner));  // not found
    runner.on(tasklist_argv(), exited(1, "\"a.exe\",\"1\",\"C\",\"1\",\"1 K\""));
    EXPECT_FALSE(read_tasklist(runner));
    runner.on(tasklist_argv(), testing::timed_out());
    EXPECT_FALSE(read_tasklist(runner));
    runner.on(tasklist_argv(), exited(0, "garbage, not a listing\n\x01\x02"));
    EXPECT_FALSE(read_tasklist(runner));
    auto truncated = exited(0, "\"a.exe\",\"1\",\"C\",\"1\",\"1 K\"\n\"b.e");
    truncated.out_truncated = true;
    runner.on(tasklist_argv(), truncated);
    EXPECT_FALSE(read_tasklist(runner));

    runner.on(tasklist_argv(), exited(0, "\"a.exe\",\"1\",\"C\",\"1\",\"1 K\"\n"));
    const auto rows = read_tasklist(runner);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    const auto call = runner.calls().back();
    EXPECT_EQ(call.argv, (std::vector<std::string>{"tasklist", "/fo", "csv", "/nh"}));
    EXPECT_EQ(call.options.timeout_seconds, 4.0);
}

// Every digit is kept in order and everything else is ignored, so "1.2.3" reads 123. A value too
// large for long long is held at its maximum, and text with no digits reads 0.
TEST(ProcessRows, MemoryKeepsTheDigitsInOrder) {
    const std::pair<const char*, long long> cases[] = {
        {"0 K", 0}, {"2 048 K", 2048}, {"N/A", 0}, {"", 0}, {"12,345 K", 12345}, {"1.2.3", 123},
        {"99999999999999999999999 K", std::numeric_limits<long long>::max()}};
    for (const auto& [text, kb] : cases) EXPECT_EQ(memory_to_kb(text), kb) << text;
}

// Each case shows which vendor wins when several could match. A path counts as Windows only with
// backslashes, NVIDIA wins over AMD, and Intel wins over Google. "amd" matches anywhere in a name.
// Google is chosen only by its publisher, not by chrome.exe alone.
TEST(ProcessRows, VendorsAreTestedInTableOrder) {
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"MicrosoftEdgeUpdate.exe", "", "", "Windows"},
        {"x.exe", "", "C:\\Windows\\x.exe", "Windows"},
        {"x.exe", "", "C:/windows/x.exe", "App"},              // both backslashes needed
        {"nvidia amd.exe", "", "", "NVIDIA"},                  // NVIDIA before AMD
        {"gamdx.exe", "", "", "AMD"},                          // plain substring
        {"radeonsoft.exe", "", "", "AMD"},
        {"x.exe", "Advanced Micro Devices, Inc.", "", "AMD"},
        {"intel google.exe", "", "", "Intel"},
        {"firefox.exe", "Mozilla Corporation", "", "Mozilla"},
        {"chrome.exe", "", "", "App"},
        {"chrome.exe", "Google LLC", "", "Google"},
        {"svchost.exe", "", "", "App"},
        {"NVIDIA Share.exe", "", "", "NVIDIA"},
    };
    for (const auto& [name, publisher, path, vendor] : cases)
        EXPECT_EQ(detect_process_vendor(name, publisher, path), vendor) << name << " " << publisher << " " << path;
    // Both "App" and "Other" get the badge "APP".
    const std::pair<const char*, const char*> badges[] = {{"Windows", "WIN"}, {"NVIDIA", "NV"}, {"AMD", "AMD"},
                                                          {"Intel", "INT"},   {"Mozilla", "MOZ"}, {"Google", "GOO"},
                                                          {"Microsoft", "MS"}, {"App", "APP"},   {"Other", "APP"}};
    for (const auto& [vendor, badge] : badges) EXPECT_EQ(process_badge(vendor), badge) << vendor;

    // The icon is the vendor's badge and the publisher is the vendor name. The state follows the
    // language. A plain App row shows "-" as its publisher.
    const ProcessRow nv = make_process_row({"NVIDIA Share.exe", 7, 1536, std::nullopt, 0}, Language::en);
    EXPECT_EQ(nv.icon, "NV");
    EXPECT_EQ(nv.publisher, "NVIDIA");
    EXPECT_EQ(nv.state, "Active");
    const ProcessRow app = make_process_row({"notepad.exe", 8, 0, std::nullopt, 0}, Language::fr);
    EXPECT_EQ(app.publisher, "-");
    EXPECT_EQ(app.state, "Actif");
    // Not measured yet: no CPU figure.
    EXPECT_EQ(process_table_values(nv),
              (std::array<std::string, 8>{"NV", "NVIDIA Share.exe", "-", "1.5 Ko", "0.0", "7", "NVIDIA", "Active"}));
}

// The whole name is compared after lower-casing. "System" is protected but "System Idle Process"
// is not, and "svchost" without its extension is not.
TEST(ProcessRows, ProtectedNamesAreComparedLowerCased) {
    for (const char* name : {"System", "svchost.exe", "SVCHOST.EXE", "csrss.exe", "fontdrvhost.exe", "Registry"})
        EXPECT_TRUE(is_protected_process_name(name)) << name;
    for (const char* name : {"System Idle Process", "explorer.exe", "svchost", ""})
        EXPECT_FALSE(is_protected_process_name(name)) << name;
}

// Builds French rows with no CPU figure and start mark 0. The tuple order is name, RAM bytes, pid.
std::vector<ProcessRow> rows_of(const std::vector<std::tuple<std::string, double, long long>>& named) {
    std::vector<ProcessRow> rows;
    for (const auto& [name, ram, pid] : named) rows.push_back(make_process_row({name, pid, ram, std::nullopt, 0}, Language::fr));
    return rows;
}

std::vector<long long> pids(const std::vector<ProcessRow>& rows) {
    std::vector<long long> out;
    for (const auto& r : rows) out.push_back(r.pid);
    return out;
}

// Rows in listing order are pid 3 (b, 10), pid 1 (A, 30), pid 2 (c, 10) and pid 4 (a, 30). RAM
// descending keeps ties in listing order, giving 1,4 then 3,2. Sorting the same column again gives
// ascending order. A new numeric column starts descending. The name column compares lower-cased
// names, so A and a tie and keep 1 before 4 in both directions, and the descending name order
// 2,3,1,4 is not a plain reversal. An unknown column sorts by RAM, here descending because the
// reverse flag is still set from the cpu sort.
TEST(ProcessView, SortIsStableInBothDirectionsAndFollowsTheHeadingRules) {
    const auto rows = rows_of({{"b.exe", 10, 3}, {"A.exe", 30, 1}, {"c.exe", 10, 2}, {"a.exe", 30, 4}});
    ProcessSortState s;  // ram, descending
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{1, 4, 3, 2}));
    s.sort_processes("ram");  // same column: ascending
    EXPECT_FALSE(s.process_sort_reverse);
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{3, 2, 1, 4}));
    s.sort_processes("pid");  // numeric: descending
    EXPECT_TRUE(s.process_sort_reverse);
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{4, 3, 2, 1}));
    s.sort_processes("name");  // text: ascending, lower-cased, ties in listing order
    EXPECT_FALSE(s.process_sort_reverse);
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{1, 4, 3, 2}));
    s.sort_processes("name");
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{2, 3, 1, 4}));
    s.sort_processes("cpu");  // all equal: listing order, also descending
    EXPECT_TRUE(s.process_sort_reverse);
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{3, 1, 2, 4}));
    s.process_sort_column = "nonsense";  // by ram
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{1, 4, 3, 2}));
}

// The query is trimmed and compared case-blind. "SVC" matches svchost.exe by name and x.exe by
// path, and "12" matches PIDs 120 and 812 as substrings. An empty query keeps every row.
TEST(ProcessView, FilterLooksInNamePidPublisherAndPath) {
    auto rows = rows_of({{"svchost.exe", 1, 812}, {"NVIDIA Share.exe", 1, 5}, {"Code.exe", 1, 120}, {"x.exe", 1, 9}});
    rows[3].path = "C:\\Tools\\SVC\\x.exe";
    ProcessSortState by_pid;
    by_pid.process_sort_column = "pid";
    by_pid.process_sort_reverse = false;
    EXPECT_EQ(pids(filtered_sorted_rows(rows, process_query("  SVC "), by_pid)), (std::vector<long long>{9, 812}));
    EXPECT_EQ(pids(filtered_sorted_rows(rows, process_query("12"), by_pid)), (std::vector<long long>{120, 812}));
    EXPECT_EQ(pids(filtered_sorted_rows(rows, process_query("nvidia"), by_pid)), (std::vector<long long>{5}));
    EXPECT_EQ(filtered_sorted_rows(rows, process_query(""), by_pid).size(), 4u);
    EXPECT_TRUE(filtered_sorted_rows(rows, process_query("zzz"), by_pid).empty());
}

// RAM 9 gives pids 2,5 and RAM 5 gives pids 1,3,6, in listing order. Of those, the first five are
// kept, and a list shorter than five comes back whole.
TEST(ProcessView, TopFiveAreTheLargestWithTiesInListingOrder) {
    const auto rows = rows_of({{"a", 5, 1}, {"b", 9, 2}, {"c", 5, 3}, {"d", 1, 4}, {"e", 9, 5}, {"f", 5, 6}, {"g", 2, 7}});
    EXPECT_EQ(pids(top_process_rows(rows)), (std::vector<long long>{2, 5, 1, 3, 6}));
    EXPECT_EQ(top_process_rows(rows_of({{"a", 1, 1}, {"b", 2, 2}})).size(), 2u);
}

// After 61 adds, values 1 to 60 remain. A key never added still reads sixty zeros.
TEST(ProcessView, HistoryKeepsTheLastSixtyValues) {
    MetricHistory h;
    for (int i = 0; i < 61; ++i) h.add({{"cpu", double(i)}, {"ram", 2.0 * i}});
    for (const char* key : {"cpu", "ram", "gpu"}) EXPECT_EQ(h.values(key).size(), 60u) << key;
    EXPECT_EQ(h.values("cpu").front(), 1.0);
    EXPECT_EQ(h.values("cpu").back(), 60.0);
    EXPECT_EQ(h.values("ram").back(), 120.0);
    EXPECT_EQ(h.values("gpu").back(), 0.0);  // absent counts as 0
}

ProcessListing cpu_listing(double wall, int cpus, std::vector<ProcessEntry> entries) {
    ProcessListing l;
    l.wall_seconds = wall;
    l.cpu_count = cpus;
    l.entries = std::move(entries);
    return l;
}

// One listing and what each of its processes should read: none is "-".
struct CpuStep {
    const char* what;
    double wall;
    int cpus;
    std::vector<ProcessEntry> entries;  // name, pid, ram, cpu seconds, start mark
    std::vector<std::optional<double>> loads;
};

// All steps go through the same tracker, so each one is measured against the state the earlier
// steps left. A mismatch in count or in presence stops the test with the step's name.
void run_cpu_steps(ProcessCpuTracker& t, const std::vector<CpuStep>& steps) {
    for (const auto& step : steps) {
        const auto loads = t.update(cpu_listing(step.wall, step.cpus, step.entries));
        ASSERT_EQ(loads.size(), step.loads.size()) << step.what;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            ASSERT_EQ(loads[i].has_value(), step.loads[i].has_value()) << step.what << ", entry " << i;
            if (loads[i]) EXPECT_NEAR(*loads[i], *step.loads[i], 1e-9) << step.what << ", entry " << i;
        }
    }
}

constexpr double TICK = 0.01;  // one clock tick of processor time on Linux

// Busy goes from 10 to 18 s over 100 to 110 s on 8 processors, so 8 / (10 × 8) is 10 %. Entries
// seen for the first time and entries whose time was refused have no figure. The two refreshes
// shortly after that sample keep the earlier figures, and pid 3's entry is gone. At 120 the base
// is still 110: sleep gives TICK / 80 × 100, and new goes 1.0 to 1.8, so 0.8 / 80 is 1 %. Start
// mark 70 on pid 1 starts it afresh. "new" comes back after being gone, so it starts afresh
// despite the same mark.
TEST(ProcessCpu, LoadIsProcessTimeOverTheRealIntervalOfTheWholeMachine) {
    ProcessCpuTracker t;  // the sampler's interval
    // Eight logical processors: 8 s of processor time in 10 s is 10 % of the machine.
    run_cpu_steps(t, {
        {"first sample: no interval yet", 100, 8,
         {{"busy", 1, 0, 10.0, 7}, {"sleep", 2, 0, 0.0, 8}, {"denied", 3, 0, std::nullopt, 0}},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"regular sample", 110, 8,
         {{"busy", 1, 0, 18.0, 7}, {"sleep", 2, 0, 0.0, 8}, {"denied", 3, 0, std::nullopt, 0}, {"new", 4, 0, 1.0, 9}},
         {10.0, 0.0, std::nullopt, std::nullopt}},
        // The refresh after Resume, 10 ms later: one tick of sleep over 10 ms on 8 processors
        // read 12.5 %. Too short an interval: the last figures stay.
        {"manual refresh 10 ms later", 110.01, 8,
         {{"busy", 1, 0, 18.01, 7}, {"sleep", 2, 0, TICK, 8}, {"new", 4, 0, 1.0, 9}},
         {10.0, 0.0, std::nullopt}},
        {"manual refresh 5 s later", 115, 8,
         {{"busy", 1, 0, 22.0, 7}, {"sleep", 2, 0, TICK, 8}, {"new", 4, 0, 1.0, 9}},
         {10.0, 0.0, std::nullopt}},
        // Measured from the last regular sample, the manual ones left no mark: the tick is
        // spread over 10 s.
        {"next regular sample", 120, 8,
         {{"busy", 1, 0, 26.0, 7}, {"sleep", 2, 0, TICK, 8}, {"new", 4, 0, 1.8, 9}},
         {10.0, TICK / 80 * 100, 1.0}},
        {"PID reused by another process", 130, 8,
         {{"other", 1, 0, 0.5, 70}, {"sleep", 2, 0, TICK, 8}, {"new", 4, 0, 1.8, 9}},
         {std::nullopt, 0.0, 0.0}},
        {"ended: sleep and new leave", 140, 8, {{"other", 1, 0, 8.5, 70}}, {10.0}},
        // Back under a PID it had: started afresh, even with the same start mark (unknown).
        {"PID seen again after it ended", 150, 8, {{"other", 1, 0, 16.5, 70}, {"new", 4, 0, 1.8, 9}},
         {10.0, std::nullopt}},
    });
}

// One processor throughout. With mark 0, b going from 10 to 4 starts afresh, and a reads 10 s over
// 10 s, which is 100 %. Next, b gives 4 to 5, so 1 / 10 is 10 %. Wall time going from 120 to 50
// gives no figures. Then, from 50 to 60 with a count of 0 read as 1, a reads 20 s over 10 s, held
// at 100 %, and b reads 5 / 10, which is 50 %.
TEST(ProcessCpu, UntrustworthyReadingsGiveNoFigure) {
    ProcessCpuTracker t;
    run_cpu_steps(t, {
        {"first", 100, 1, {{"a", 1, 0, 10.0, 0}, {"b", 2, 0, 10.0, 0}}, {std::nullopt, std::nullopt}},
        // With no start mark, a counter that went backwards is another process under the PID.
        {"counter backwards", 110, 1, {{"a", 1, 0, 20.0, 0}, {"b", 2, 0, 4.0, 0}}, {100.0, std::nullopt}},
        {"time refused", 120, 1, {{"a", 1, 0, std::nullopt, 0}, {"b", 2, 0, 5.0, 0}}, {std::nullopt, 10.0}},
        {"clock backwards", 50, 1, {{"a", 1, 0, 25.0, 0}, {"b", 2, 0, 6.0, 0}}, {std::nullopt, std::nullopt}},
        // A counter ahead of the wall clock is held at the whole machine; no count of
        // processors counts as one.
        {"counter ahead, no processor count", 60, 0, {{"a", 1, 0, 45.0, 0}, {"b", 2, 0, 11.0, 0}}, {100.0, 50.0}},
    });
}

// The table shows 12.34 as "12.3" with no unit. A row with no figure sorts below 0.0: descending
// gives 12.34, 0.05, 0.0, none, and ascending is the reverse.
TEST(ProcessRowsCpu, NoFigureReadsADashAndSortsBelowZero) {
    auto rows = rows_of({{"a.exe", 1, 1}, {"b.exe", 1, 2}, {"c.exe", 1, 3}, {"d.exe", 1, 4}});
    rows[0].cpu = 0.0;
    rows[2].cpu = 12.34;
    rows[3].cpu = 0.05;
    EXPECT_EQ(process_table_values(rows[1])[2], "-");
    EXPECT_EQ(process_table_values(rows[2])[2], "12.3");
    ProcessSortState s;
    s.sort_processes("cpu");  // descending
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{3, 4, 1, 2}));
    s.sort_processes("cpu");
    EXPECT_EQ(pids(sorted_process_rows(rows, s)), (std::vector<long long>{2, 1, 4, 3}));
    EXPECT_NE(process_cpu_heading_tooltip(Language::fr).find("machine"), std::string::npos);
    EXPECT_NE(process_cpu_heading_tooltip(Language::en).find("whole machine"), std::string::npos);
}

// The script sets silent errors, looks up the given pid and prints compact JSON. The output is
// parsed despite a UTF-8 byte-order mark and CRLF. JSON null leaves the publisher empty, and
// escaped backslashes are decoded. The timeout is 5 seconds.
TEST(ProcessDetailsQuery, ScriptAndRecord) {
    const std::string script = process_details_script(4242);
    EXPECT_TRUE(script.starts_with("\n$ErrorActionPreference = 'SilentlyContinue'\n$p = Get-Process -Id 4242\n"));
    EXPECT_TRUE(script.ends_with("Threads=$threads} | ConvertTo-Json -Compress\n"));
    EXPECT_NE(script.find("ToString(\"d'd 'h'h 'm'm'\")"), std::string::npos);

    ScriptedRunner runner;
    const std::vector<std::string> argv = {"powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script};
    runner.on(argv, exited(0, "\xEF\xBB\xBF{\"PID\":4242,\"Name\":\"app\",\"Path\":\"C:\\\\a\\\\app.exe\","
                              "\"Publisher\":null,\"Signature\":\"Valid\",\"Runtime\":\"1d 3h 7m\",\"Threads\":12}\r\n"));
    const ProcessDetails d = fetch_process_details_powershell(runner, 4242);
    EXPECT_EQ(d.pid, 4242);
    EXPECT_EQ(d.path, "C:\\a\\app.exe");
    EXPECT_FALSE(d.publisher);
    EXPECT_EQ(d.signature, "Valid");
    EXPECT_EQ(d.runtime, "1d 3h 7m");
    EXPECT_EQ(d.threads, 12);
    EXPECT_EQ(runner.calls().back().options.timeout_seconds, 5.0);

    // A failed exit, a timeout, empty output, a JSON array or broken JSON each give an empty
    // record. So does a pid the runner has no script for.
    for (const RunResult& bad : {exited(1, "{\"PID\":1}"), testing::timed_out(), exited(0, ""), exited(0, "[1,2]"),
                                 exited(0, "{broken")}) {
        runner.on(argv, bad);
        EXPECT_TRUE(fetch_process_details_powershell(runner, 4242).empty());
    }
    EXPECT_TRUE(fetch_process_details_powershell(runner, 1).empty());  // PowerShell missing
    // A field of the wrong JSON type is left unset and does not fail the whole record.
    EXPECT_EQ(process_details_from_json("{\"Threads\":\"many\",\"Name\":5}").threads, std::nullopt);
}

// Seconds are floored to whole minutes, and 97620 is 86400 + 3 × 3600 + 7 × 60. A negative time
// reads as zero.
TEST(ProcessDetailsQuery, RuntimeReadsAsDaysHoursMinutes) {
    EXPECT_EQ(format_runtime(0), "0d 0h 0m");
    EXPECT_EQ(format_runtime(59.9), "0d 0h 0m");
    EXPECT_EQ(format_runtime(97620), "1d 3h 7m");
    EXPECT_EQ(format_runtime(-5), "0d 0h 0m");
}

}  // namespace
}  // namespace tovrin
