// The process monitor's sampling, publishing, selection and actions, with time and workers
// moved by hand.
#include <gtest/gtest.h>

#include "core/processes/process_drawing.h"
#include "core/processes/process_feature.h"
#include "fakes/fake_process_source.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"

namespace tovrin {
namespace {

using testing::FakeProcessSource;

// Builds a ProcessFeature over a fake process source, a manual scheduler, a manual task runner and
// scripted dialogs, so each test moves time and workers by hand. Members are built in declaration
// order, so the scheduler and task runner exist before the workers that refer to them, and
// everything the feature is given exists before the feature. The table subscription is destroyed
// first.
struct Fixture {
    Fixture() {
        // The tests below expect English text, such as "Active", "Protected process" and the
        // English dialog messages.
        feature.language_changed(Language::en);
        // Every published table is recorded in `shown`. The subscription is kept in `table`
        // because one test resets it to show that, with no table listening, a load request queues
        // nothing.
        table = feature.table_shown.subscribe([this](const std::vector<ProcessRow>& rows) { shown.push_back(rows); });
    }
    // Runs one full cycle. It requests a load, runs the queued worker job, then advances the
    // scheduler by zero so that callbacks the worker posted back to the GUI thread apply the
    // result.
    void sample() {
        feature.load_processes();
        tasks.run_all();
        scheduler.advance(0);
    }
    // Copies the row with that pid into the selection. If no row matches, the selection is left as
    // it was.
    ProcessRow& select(long long pid) {
        for (const auto& r : feature.process_rows())
            if (r.pid == pid) feature.selected_process = r;
        return *feature.selected_process;
    }

    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    MetricSampler sampler{nullptr};
    testing::ScriptedDialogs dialogs;
    // The feature gets the workers and a bundle of the source, the sampler and the dialogs, so it
    // has to be declared after all of them.
    ProcessFeature feature{workers, {source, &sampler, &dialogs}};
    std::vector<std::vector<ProcessRow>> shown;
    Notifier<std::vector<ProcessRow>>::Subscription table;
};

// One sample stores both rows, fires sample_applied once and publishes one table sorted by memory
// (4096 before 1024). It sets the "processes" metric to the row count 2, adds one value to the
// history and clears the busy flag.
TEST(ProcessFeature, ASampleIsStoredPublishedAndExtendsTheHistory) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"small.exe", 1024}, {"big.exe", 4096}}));
    int published = 0;
    auto sub = f.feature.sample_applied.subscribe([&] { ++published; });
    f.sample();
    ASSERT_EQ(f.feature.process_rows().size(), 2u);
    EXPECT_EQ(published, 1);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0][0].name, "big.exe");  // memory, largest first
    EXPECT_EQ(f.feature.process_metric_values().at("processes"), 2.0);
    EXPECT_EQ(f.feature.metric_history().values("cpu").size(), 1u);
    EXPECT_EQ(f.feature.top_process_rows().front().name, "big.exe");
    EXPECT_FALSE(f.feature.process_loading.busy());
}

// While the first request is still queued, the second is not queued, so only one job runs. A
// failed listing (nullopt) then clears busy but keeps the old rows, adds no history value and
// publishes no table.
TEST(ProcessFeature, ARequestWhileOneRunsIsDroppedAndAFailureKeepsTheLastSample) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"a.exe", 1}}));
    f.feature.load_processes();
    f.feature.load_processes();  // dropped
    EXPECT_EQ(f.tasks.run_all(), 1);
    f.scheduler.advance(0);
    EXPECT_EQ(f.feature.samples_applied(), 1);

    f.source->set_listing(std::nullopt);  // tasklist missing, timed out or garbage
    f.sample();
    EXPECT_FALSE(f.feature.process_loading.busy());
    EXPECT_EQ(f.feature.process_rows().size(), 1u);
    EXPECT_EQ(f.feature.metric_history().values("cpu").size(), 1u);
    EXPECT_EQ(f.shown.size(), 1u);
}

// The startup job arms the refresh timer. At 9999 nothing is queued and at 10000 one load is
// queued. When the next tick comes while that load still waits, no second job is added, but the
// refresh job id stays non-zero.
TEST(ProcessFeature, TheTimerRunsEveryTenSecondsAndNothingSamplesWithoutATable) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"a.exe", 1}}));
    f.feature.startup_job("schedule_process_refresh")();
    f.scheduler.advance(9999);
    EXPECT_EQ(f.tasks.waiting(), 0u);
    f.scheduler.advance(1);
    EXPECT_EQ(f.tasks.waiting(), 1u);
    // Still running when the next tick comes: dropped, and the timer is armed again.
    f.scheduler.advance(10000);
    EXPECT_EQ(f.tasks.waiting(), 1u);
    EXPECT_NE(f.feature.process_refresh_job(), 0);
    f.tasks.run_all();
    f.scheduler.advance(0);
    f.table.reset();
    // With the table subscription gone, a load request queues no worker job.
    f.feature.load_processes();
    EXPECT_EQ(f.tasks.waiting(), 0u);
}

// Two detail fetches run: one for the selected pid 100 and one for pid 555, which is not in the
// table. Only pid 100 fires details_arrived. Pid 555 is still cached, as an empty record.
TEST(ProcessFeature, DetailsAlwaysComeBackAndOnlyTheShownPidRedraws) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"a.exe", 1}, {"b.exe", 2}}));
    f.sample();
    f.source->details[100].pid = 100;
    f.source->details[100].path = "/opt/a/a.exe";
    std::vector<long long> redrawn;
    auto sub = f.feature.details_arrived.subscribe([&](long long pid) { redrawn.push_back(pid); });
    f.select(100);
    f.feature.fetch_process_details_async(100);
    f.feature.fetch_process_details_async(555);  // gone: an empty record
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_EQ(redrawn, (std::vector<long long>{100}));
    ASSERT_TRUE(f.feature.cached_details(555));
    EXPECT_TRUE(f.feature.cached_details(555)->empty());
    // The selected path comes from the fetched details, and opening the folder passes that path to
    // the source as an "open" action.
    EXPECT_EQ(f.feature.selected_process_path(), "/opt/a/a.exe");
    f.feature.open_selected_process_folder();
    EXPECT_EQ(f.source->actions.back(), (std::pair<std::string, std::string>{"open", "/opt/a/a.exe"}));
}

// svchost.exe is refused by its name. Pid 101 ("init") is refused because the source lists it in
// `refused`. Each of the four attempts (stop then suspend, for pid 100 then pid 101) shows only a
// warning, so entry 0 is the stop of svchost.exe and entry 3 is the suspend of init. The source
// receives no action.
TEST(ProcessFeature, ProtectedProcessesAreRefusedBeforeAnyQuestion) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"svchost.exe", 1}, {"init", 1}}));
    f.sample();
    f.source->refused.insert(101);
    for (long long pid : {100LL, 101LL}) {
        f.select(pid);
        f.feature.kill_selected_process();
        f.feature.suspend_selected_process();
    }
    ASSERT_EQ(f.dialogs.shown.size(), 4u);
    for (const auto& s : f.dialogs.shown) {
        EXPECT_EQ(s.kind, "warning");
        EXPECT_EQ(s.title, "Protected process");
    }
    EXPECT_EQ(f.dialogs.shown[0].message, "Tovrin will not stop svchost.exe because it is a sensitive system process.");
    EXPECT_EQ(f.dialogs.shown[3].message, "Tovrin will not suspend init because it is a sensitive system process.");
    EXPECT_TRUE(f.source->actions.empty());
}

// The scripted dialogs answer no at first, so the confirmation is shown and nothing happens.
TEST(ProcessFeature, StopAsksThenActsAndADenialIsShown) {
    Fixture f;
    f.source->set_listing(FakeProcessSource::listing_of({{"app.exe", 1}}));
    f.sample();
    f.select(100);
    f.feature.kill_selected_process();  // answered no
    EXPECT_TRUE(f.source->actions.empty());
    EXPECT_EQ(f.dialogs.shown.back().message, "Terminate this process?\n\napp.exe\nPID 100");

    // Once the user confirms, the stop is queued for the worker rather than run during the click.
    // A second request while it runs shows no new dialog.
    f.dialogs.answer(true);
    f.feature.kill_selected_process();
    EXPECT_TRUE(f.source->actions.empty());  // on the worker, not in the click
    const std::size_t asked = f.dialogs.shown.size();
    f.feature.kill_selected_process();       // dropped while the stop runs, asks nothing
    EXPECT_EQ(f.dialogs.shown.size(), asked);
    ASSERT_TRUE(f.tasks.run_next());
    EXPECT_EQ(f.source->actions, (std::vector<std::pair<std::string, std::string>>{{"stop", "100"}}));
    EXPECT_EQ(f.tasks.waiting(), 0u);
    f.scheduler.advance(0);
    EXPECT_EQ(f.tasks.waiting(), 1u);  // the refresh, once back on the GUI thread
    f.tasks.run_all();
    f.scheduler.advance(0);

    // The source's error text comes back with its leading spaces and trailing newline trimmed, in
    // an "Action denied" warning, and no refresh is queued.
    f.source->answer = ProcessActionResult{false, {}, "  ERROR: The process \"100\" not found.\n"};
    f.dialogs.answer(true);
    f.feature.kill_selected_process();
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_EQ(f.dialogs.shown.back().kind, "warning");
    EXPECT_EQ(f.dialogs.shown.back().title, "Action denied");
    EXPECT_EQ(f.dialogs.shown.back().message, "ERROR: The process \"100\" not found.");
    EXPECT_EQ(f.tasks.waiting(), 0u);  // the table is left as it was

    // A stop that timed out is refused in the page's language, and the next one may start.
    f.source->answer = ProcessActionResult{false, "windows_stop_timed_out", {}};
    f.dialogs.answer(true);
    f.feature.kill_selected_process();
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_EQ(f.dialogs.shown.back().message, "Windows did not stop the process in time.");
    f.dialogs.answer(false);
    const std::size_t before = f.dialogs.shown.size();
    f.feature.kill_selected_process();
    EXPECT_EQ(f.dialogs.shown.size(), before + 1);  // asked again: nothing is left locked

    // A suspend that the source refuses with "windows_open_denied" shows the matching sentence,
    // and pid 100 is not marked as suspended.
    f.source->answer = ProcessActionResult{false, "windows_open_denied", {}};
    f.dialogs.answer(true);
    f.feature.suspend_selected_process();
    EXPECT_EQ(f.dialogs.shown.back().message, "Windows denied access to the process.");
    EXPECT_FALSE(f.feature.is_suspended(100));
}

// Only processes suspended through the feature read "Suspended". A resume of a process that was
// never suspended sends nothing to the source.
TEST(ProcessFeature, ASuspendedProcessReadsSuspendedUntilResumedOrGone) {
    Fixture f;
    auto listing = FakeProcessSource::listing_of({{"app.exe", 1}, {"other.exe", 1}});
    listing.entries[0].start_mark = 77;
    f.source->set_listing(listing);
    f.sample();
    f.select(100);
    f.feature.resume_selected_process();  // not suspended by us: nothing
    EXPECT_TRUE(f.source->actions.empty());
    f.dialogs.answer(true);
    f.feature.suspend_selected_process();
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_EQ(f.feature.process_rows()[0].state, "Suspended");
    EXPECT_EQ(f.feature.process_rows()[1].state, "Active");
    f.select(100);
    // The resume reaches the source's actions before the worker runs. After the cycle completes,
    // the row reads "Active" again.
    f.feature.resume_selected_process();
    EXPECT_EQ(f.source->actions.back().first, "resume");
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_EQ(f.feature.process_rows()[0].state, "Active");

    // A PID taken over by another process is not the one we suspended.
    f.dialogs.answer(true);
    f.select(100);
    f.feature.suspend_selected_process();
    f.tasks.run_all();
    f.scheduler.advance(0);
    EXPECT_TRUE(f.feature.is_suspended(100));
    // Same pid, but start mark 78 instead of 77, means a different process, so the next sample
    // drops the suspended mark.
    listing.entries[0].start_mark = 78;
    f.source->set_listing(listing);
    f.sample();
    EXPECT_FALSE(f.feature.is_suspended(100));
    EXPECT_EQ(f.feature.process_rows()[0].state, "Active");
}

// CPU needs two samples. All entries start at 1.0 processor seconds, so the first sample has no
// figure.
TEST(ProcessFeature, AnEndedProcessLeavesTheTableTheDetailsAndTheCache) {
    Fixture f;
    auto listing = FakeProcessSource::listing_of({{"app.exe", 1}, {"other.exe", 1}}, 100);
    listing.entries[0].start_mark = 77;
    for (auto& e : listing.entries) e.cpu_seconds = 1.0;
    f.source->set_listing(listing);
    f.sample();
    EXPECT_FALSE(f.feature.process_rows()[0].cpu);  // first sample: "-"
    f.source->details[100] = {.pid = 100, .path = "/opt/app/app.exe"};
    f.select(100);
    f.feature.fetch_process_details_async(100);
    f.tasks.run_all();
    f.scheduler.advance(0);
    ASSERT_TRUE(f.feature.cached_details(100));

    // From wall time 100 to 110 the counter grows by 2.5 s, and 2.5 / 10 reads 25.0. The selection
    // and the cached details survive the sample.
    listing.wall_seconds = 110;
    *listing.entries[0].cpu_seconds += 2.5;  // a quarter of one processor
    f.source->set_listing(listing);
    f.sample();
    ASSERT_TRUE(f.feature.process_rows()[0].cpu);
    EXPECT_DOUBLE_EQ(*f.feature.process_rows()[0].cpu, 25.0);
    ASSERT_TRUE(f.feature.selected_process);
    EXPECT_TRUE(f.feature.cached_details(100));

    // app.exe ended; other.exe stays selected through samples.
    listing.entries.erase(listing.entries.begin());
    listing.wall_seconds = 120;
    f.source->set_listing(listing);
    f.sample();
    ASSERT_EQ(f.feature.process_rows().size(), 1u);
    EXPECT_EQ(f.shown.back().size(), 1u);
    EXPECT_FALSE(f.feature.selected_process);
    EXPECT_FALSE(f.feature.cached_details(100));
    f.select(101);
    f.sample();
    EXPECT_TRUE(f.feature.selected_process);

    // Its PID taken by a new process: not the one that was selected, nor its details.
    f.feature.apply_process_details(101, {.pid = 101, .path = "/opt/other"});
    listing.entries[0].start_mark = 5;
    f.source->set_listing(listing);
    f.sample();
    EXPECT_FALSE(f.feature.selected_process);
    EXPECT_FALSE(f.feature.cached_details(101));
    EXPECT_FALSE(f.feature.process_rows()[0].cpu);
}

// A 95-character path is kept whole. A 100-character path keeps its first 46 and last 42
// characters around "...", which gives 91 characters.
TEST(ProcessDrawing, PathsAreShortenedPast95Characters) {
    const std::string p95(95, 'p');
    EXPECT_EQ(shorten_process_path(p95), p95);
    const std::string p100 = std::string(50, 'a') + std::string(50, 'b');
    EXPECT_EQ(shorten_process_path(p100), std::string(46, 'a') + "..." + std::string(42, 'b'));
}

// Collects the text of every display item with that tag, in list order. std::get throws if a
// tagged item is not a Text.
std::vector<std::string> texts_tagged(const draw::DisplayList& list, const std::string& tag) {
    std::vector<std::string> out;
    for (const auto* item : list.with_tag(tag)) out.push_back(std::get<draw::Text>(item->shape).text);
    return out;
}

// With no rows, the list holds the single "ready" text "Prêt". With seven rows, only five name
// lines are drawn, in the order given.
TEST(ProcessDrawing, TopListShowsAtMostFiveLinesOrReady) {
    const DrawContext ctx;
    draw::DisplayList list;
    draw_top_processes(list, ctx, 300, 168, {});
    EXPECT_EQ(texts_tagged(list, "ready"), (std::vector<std::string>{"Prêt"}));
    std::vector<ProcessRow> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back(make_process_row({"proc" + std::to_string(i) + ".exe", i, 1536.0 * (i + 1), std::nullopt, 0},
                                        Language::fr));
    }
    rows[0].name = "a-very-long-process-name-that-does-not-fit.exe";
    rows[1].cpu = 12.34;
    rows[2].cpu = 0.0;
    draw_top_processes(list, ctx, 300, 168, rows);
    const auto names = texts_tagged(list, "name");
    ASSERT_EQ(names.size(), 5u);
    // The name "a-very-long-proces" has 18 characters and the ellipsis makes 19. Row 1 holds 3072
    // bytes, which reads "3.0 Ko". A missing CPU value reads "-". Nothing tagged "ready" is left
    // from the first draw.
    EXPECT_EQ(names[0], "a-very-long-proces…");  // at most floor((300 - 166) / 7) = 19
    EXPECT_EQ(texts_tagged(list, "memory")[1], "3.0 Ko");
    EXPECT_EQ(texts_tagged(list, "cpu"), (std::vector<std::string>{"-", "12.3 %", "0.0 %", "-", "-"}));
    EXPECT_TRUE(list.with_tag("ready").empty());
}

// A single value draws the three baselines and no series line. With a second value, the cpu line
// has two points starting at x 54, and each following point is 228/59 further right. In y, 50 sits
// 9 above 24, and 150 is held at 100, which sits 18 above 24.
TEST(ProcessDrawing, HistoryWithOneValueDrawsOnlyLabelsAndBaselines) {
    const DrawContext ctx;
    draw::DisplayList list;
    MetricHistory h;
    h.add({{"cpu", 50}});
    draw_process_history(list, ctx, 300, 104, h);
    EXPECT_EQ(list.with_tag("baseline").size(), 3u);
    EXPECT_TRUE(list.with_tag("series").empty());
    h.add({{"cpu", 150}});
    draw_process_history(list, ctx, 300, 104, h);
    const auto series = list.with_tag("cpu");
    const auto& line = std::get<draw::Line>(series.back()->shape);
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0], (draw::Point{54, 24 - 9}));
    EXPECT_EQ(line.points[1], (draw::Point{54 + 228.0 / 59, 24 - 18}));  // clamped to 100
}

}  // namespace
}  // namespace tovrin
