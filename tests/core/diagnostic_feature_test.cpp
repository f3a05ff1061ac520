/*
 * Exercises `DiagnosticFeature` against fakes: a manual scheduler and task runner, so background
 * runs progress only when a test drives them, a fake or failing registry, scripted processes and
 * dialogs, and a temporary runtime pack folder. The fixture wires these into `DiagnosticServices`
 * and subscribes to the feature's three notifiers, recording every shown check list, error text
 * and loading notice for the tests to inspect. The tests cover the quiet start-up run, dropping a
 * refresh while one is pending, failure handling, the UAC switch, the runtime installer actions,
 * batch-name filtering and a feature with no registry.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/app/startup_jobs.h"
#include "core/diagnostic/diagnostic_feature.h"
#include "fakes/fake_registry.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;


// A registry whose every read fails with the given text.
class FailingRegistry : public Registry {
public:
    // Every value read throws `std::runtime_error` carrying the given text, so any diagnostic run
    // fails with that text. Subkey listing returns an empty list instead of failing.
    explicit FailingRegistry(std::string text) : text_(std::move(text)) {}
    std::optional<RegistryValue> value(RegistryHive, const std::string&, const std::string&, RegistryView) const override {
        throw std::runtime_error(text_);
    }
    std::vector<std::string> subkey_names(RegistryHive, const std::string&, RegistryView) const override { return {}; }

private:
    std::string text_;
};

struct DiagnosticFixture {
    // With no registry passed, the fake is seeded with a DirectX version and EnableLUA = 1 so a
    // run completes with its checks. A passed registry, such as a `FailingRegistry`, is used as
    // given.
    explicit DiagnosticFixture(std::shared_ptr<const Registry> reg = nullptr) {
        if (!reg) {
            registry->set("SOFTWARE\\Microsoft\\DirectX", "Version", std::string("4.09.00.0904"));
            registry->set(POLICIES_SYSTEM_KEY, "EnableLUA", std::uint64_t{1});
            reg = registry;
        }
        DiagnosticServices s;
        s.registry = std::move(reg);
        // The elevated runner shares the scripted process runner, so elevated starts show up in
        // `processes.calls()` like plain ones.
        s.elevated = std::make_shared<ElevatedRunner>(processes, ElevationHost{{}, "C:\\Windows", pack.path(), {}});
        s.runner = &processes;
        s.dialogs = &dialogs;
        s.browser = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        s.runtime_pack_folder = pack.path();
        s.system_root = "C:\\Windows";
        feature = std::make_unique<DiagnosticFeature>(workers, std::move(s));
        // The callbacks capture `this`, so the fixture must stay where it was built. The
        // subscription vectors are declared after `feature` and so are destroyed before it.
        subs.push_back(feature->checks_shown.subscribe([this](const std::vector<CheckResult>& c) { shown.push_back(c); }));
        subs2.push_back(feature->error_shown.subscribe([this](const std::string& e) { errors.push_back(e); }));
        subs3.push_back(feature->loading_shown.subscribe([this] { ++loading; }));
    }
    // Runs every queued background task, then advances the scheduler by zero so callbacks already
    // due are delivered; a refresh completes only after this.
    void finish_workers() {
        tasks.run_all();
        scheduler.advance(0);
    }

    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    ScriptedRunner processes;
    ScriptedDialogs dialogs;
    // The folder name holds an apostrophe and non-ASCII letters, so expected paths are compared
    // through `u8string` as UTF-8 bytes.
    TempDir pack{"pack d'été"};
    std::vector<std::string> opened;
    std::unique_ptr<DiagnosticFeature> feature;
    std::vector<std::vector<CheckResult>> shown;
    std::vector<std::string> errors;
    int loading = 0;
    std::vector<Notifier<std::vector<CheckResult>>::Subscription> subs;
    std::vector<Notifier<std::string>::Subscription> subs2;
    std::vector<Notifier<>::Subscription> subs3;
};

// The start-up job is listed at 850 ms. Its run shows 13 checks without any loading notice, and
// once a run has succeeded, calling the job again queues no task.
TEST(DiagnosticFeature, QuietStartUpRunDrawsWithoutLoadingText) {
    DiagnosticFixture f;
    auto job = f.feature->startup_job("preload_diagnostic_async");
    ASSERT_TRUE(job);
    bool listed = false;
    for (const auto& j : startup_schedule()) listed = listed || (j.name == "preload_diagnostic_async" && j.delay_ms == 850);
    EXPECT_TRUE(listed);
    job();
    EXPECT_TRUE(f.feature->diagnostic_loading());
    f.finish_workers();
    EXPECT_EQ(f.loading, 0);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].size(), 13u);
    EXPECT_TRUE(f.feature->diagnostic_loaded());
    EXPECT_FALSE(f.feature->diagnostic_loading());
    job();  // after a success the quiet run does nothing
    EXPECT_EQ(f.tasks.waiting(), 0u);
}

// Only one task is queued and only one loading notice is sent for the two calls; after that run
// completes, a new refresh queues again.
TEST(DiagnosticFeature, SecondRefreshWhileOneRunsIsDropped) {
    DiagnosticFixture f;
    f.feature->refresh_system_status();
    f.feature->refresh_system_status();
    EXPECT_EQ(f.tasks.waiting(), 1u);
    EXPECT_EQ(f.loading, 1);
    f.finish_workers();
    EXPECT_EQ(f.shown.size(), 1u);
    f.feature->refresh_system_status();
    EXPECT_EQ(f.tasks.waiting(), 1u);
}

TEST(DiagnosticFeature, FailedRunShowsItsTextAndKeepsEarlierResults) {
    // Each pair is a thrown text and the error expected from it; an empty text is shown as the
    // generic unknown-error message.
    for (const auto& [what, expected] : {std::pair{"Accès refusé", "Accès refusé"}, std::pair{"", "Erreur inconnue"}}) {
        DiagnosticFixture f(std::make_shared<FailingRegistry>(what));
        f.feature->refresh_system_status();
        f.finish_workers();
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_EQ(f.errors[0], expected);
        EXPECT_FALSE(f.feature->diagnostic_loaded());
        EXPECT_FALSE(f.feature->diagnostic_loading());
        // No results yet: the next visit starts a run again.
        auto visit = f.feature->first_view("sante");
        ASSERT_TRUE(visit);
        visit();
        EXPECT_EQ(f.tasks.waiting(), 1u);
    }
    // After a successful run, a later failure clears the loaded flag but keeps the 13 cached
    // checks, and a visit then redraws them without queuing a run.
    DiagnosticFixture f;
    f.feature->refresh_system_status();
    f.finish_workers();
    f.feature->finish_diagnostic_refresh({}, std::string("boom"));
    EXPECT_FALSE(f.feature->diagnostic_loaded());
    EXPECT_EQ(f.feature->cached_system_checks().size(), 13u);
    f.feature->first_view("sante")();  // the earlier results are drawn again
    EXPECT_EQ(f.shown.size(), 2u);
    EXPECT_EQ(f.tasks.waiting(), 0u);
}

// With no scripted answer the dialog counts as "No", and nothing is started. After "Yes", the
// elevated PowerShell command is started, and the refresh is queued exactly 2500 ms later.
TEST(DiagnosticFeature, UacSwitchAsksThenStartsElevatedAndRefreshesLater) {
    DiagnosticFixture f;
    f.feature->set_uac(false);  // no answer queued: "No"
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].title, "UAC Windows");
    EXPECT_EQ(f.dialogs.shown[0].message, uac_question(false));
    EXPECT_TRUE(f.processes.calls().empty());

    const auto argv = elevated_start_argv(uac_command(false), false, system_powershell_path("C:\\Windows"));
    f.processes.on(argv, exited(0));
    f.dialogs.answer(true);
    f.feature->set_uac(false);
    ASSERT_EQ(f.processes.calls().size(), 1u);
    EXPECT_EQ(f.processes.calls()[0].argv, argv);
    f.scheduler.advance(2499);
    EXPECT_EQ(f.tasks.waiting(), 0u);
    f.scheduler.advance(1);
    EXPECT_EQ(f.tasks.waiting(), 1u);
    EXPECT_EQ(f.loading, 1);

    DiagnosticFixture broken;  // PowerShell does not start: no refresh follows
    broken.dialogs.answer(true);
    broken.feature->set_uac(true);
    broken.scheduler.advance(3000);
    EXPECT_EQ(broken.tasks.waiting(), 0u);
}

// A missing installer gives a warning naming the file expected in the pack folder, built as
// prefix_arch.exe. For each version that exists, the installer is started with that version's own
// arguments, not waited on, with the pack folder as its working folder, and no further dialog
// appears.
TEST(DiagnosticFeature, RuntimeInstallersComeFromThePackFolder) {
    DiagnosticFixture f;
    f.feature->run_vc_runtime_installer("2010", "x86", "vcredist2010");
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "warning");
    EXPECT_EQ(f.dialogs.shown[0].title, "Installeur Visual C++ introuvable");
    const auto u8 = (f.pack.path() / "vcredist2010_x86.exe").u8string();
    EXPECT_EQ(f.dialogs.shown[0].message, "Tovrin ne trouve pas Visual C++ 2010 x86.\n\nChemin attendu :\n" +
                                              std::string(u8.begin(), u8.end()));
    EXPECT_TRUE(f.processes.calls().empty());

    struct Case {
        const char* label;
        const char* prefix;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"2005", "vcredist2005", {"/q"}},
                          {"2008", "vcredist2008", {"/qb"}},
                          {"2015-2022", "vcredist2015_2017_2019_2022", {"/passive", "/norestart"}}};
    for (const Case& c : cases) {
        const auto file = f.pack.path() / (std::string(c.prefix) + "_x64.exe");
        // Creates the installer file so the lookup in the pack folder finds it.
        std::ofstream(file) << "MZ";
        const auto path8 = file.u8string();
        std::vector<std::string> argv{std::string(path8.begin(), path8.end())};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        f.processes.on(argv, exited(0));
        f.feature->run_vc_runtime_installer(c.label, "x64", c.prefix);
        ASSERT_FALSE(f.processes.calls().empty());
        EXPECT_EQ(f.processes.calls().back().argv, argv);
        EXPECT_FALSE(f.processes.calls().back().waited);
        const auto dir8 = f.pack.path().u8string();
        EXPECT_EQ(f.processes.calls().back().options.cwd, std::string(dir8.begin(), dir8.end()));
    }
    EXPECT_EQ(f.dialogs.shown.size(), 1u);
}

// The pack needs install_all.bat in the pack folder; once it exists, it is run by cmd.exe under
// the system root's System32. The DirectX action opens the download page even when the check's
// state is good.
TEST(DiagnosticFeature, FullPackAndDirectXActions) {
    DiagnosticFixture f;
    f.feature->run_vc_all_in_one();
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].title, "Pack Visual C++ introuvable");
    EXPECT_TRUE(f.dialogs.shown[0].message.starts_with("Tovrin ne trouve pas le pack VC++ All-In-One.\n\nChemin attendu :\n"));
    EXPECT_TRUE(f.dialogs.shown[0].message.ends_with("install_all.bat"));

    std::ofstream(f.pack.path() / "install_all.bat") << "@echo off";
    const auto dir8 = f.pack.path().u8string();
    f.processes.on({"C:\\Windows\\System32\\cmd.exe", "/d", "/c", ".\\install_all.bat"}, exited(0));
    f.feature->run_vc_all_in_one();
    ASSERT_EQ(f.processes.calls().size(), 1u);
    // The folder reaches cmd only as the working folder, never on its command line.
    EXPECT_EQ(f.processes.calls()[0].argv,
              (std::vector<std::string>{"C:\\Windows\\System32\\cmd.exe", "/d", "/c", ".\\install_all.bat"}));
    EXPECT_EQ(f.processes.calls()[0].options.cwd, std::string(dir8.begin(), dir8.end()));
    EXPECT_FALSE(f.processes.calls()[0].waited);
    EXPECT_EQ(f.dialogs.shown.size(), 1u);  // no new message

    CheckResult directx;
    directx.action = CheckAction::open_directx_page;
    directx.state = "good";
    f.feature->run_check_action(directx);
    EXPECT_EQ(f.opened, std::vector<std::string>{"https://www.microsoft.com/en-us/download/details.aspx?id=35"});
}

// Plain names made of letters, digits, hyphens, underscores and dots, such as the two accepted
// here, come back as `.\name`. Every rejected name yields an empty argv: empty names, spaces, cmd
// special characters, quotes, path separators or parent steps, a leading dot, and the escaped-byte
// name.
TEST(DiagnosticFeature, OnlyAPlainBatchNameReachesCmd) {
    EXPECT_EQ(batch_in_its_folder_argv("cmd.exe", "install_all.bat"),
              (std::vector<std::string>{"cmd.exe", "/d", "/c", ".\\install_all.bat"}));
    EXPECT_EQ(batch_in_its_folder_argv("cmd.exe", "Setup-2.1_x64.cmd").back(), ".\\Setup-2.1_x64.cmd");
    for (const char* name : {"", "a b.bat", "a&b.bat", "a^b.bat", "%PATH%.bat", "(x).bat", "a\"b.bat", "..\\x.bat",
                             "sub\\x.bat", "x/y.bat", ".hidden.bat", "\xC3\xA9t\xC3\xA9.bat"}) {
        EXPECT_TRUE(batch_in_its_folder_argv("cmd.exe", name).empty()) << name;
    }
}

// Without a registry the feature reports itself unavailable. Its start-up job, refresh and UAC
// switch queue no task and show no dialog, the first view gives no action, and the UAC value reads
// false.
TEST(DiagnosticFeature, WithoutRegistryNothingRunsOrStarts) {
    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    Workers workers(scheduler, tasks);
    ScriptedDialogs dialogs;
    DiagnosticServices s;
    s.dialogs = &dialogs;
    DiagnosticFeature feature(workers, std::move(s));
    EXPECT_FALSE(feature.available());
    feature.startup_job("preload_diagnostic_async")();
    feature.refresh_system_status();
    feature.set_uac(true);
    EXPECT_FALSE(feature.first_view("sante"));
    EXPECT_EQ(tasks.waiting(), 0u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(feature.get_uac_value());
}

}  // namespace
}  // namespace tovrin
