// The Internet switch: the PowerShell texts, the PowerShell adapter port, and the controller
// over a scripted adapter port (cuts, restores, their verification reads, Completing).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/app/workers.h"
#include "core/monitoring/internet_feature.h"
#include "fakes/fake_metrics_source.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_adapter_port.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using Names = std::vector<std::string>;
using testing::exited;

// Quotes, accents, '$' and PowerShell's escape character: all must stay literal.
const Names AWKWARD = {"Wi-Fi d'été", "LAN $env:USERNAME `n $(calc)"};

TEST(InternetScripts, NamesReachPowerShellAsLiterals) {
    // Each name is put in single quotes with any embedded quote doubled ("d'été" becomes
    // 'd''été'). $, the backtick and $(...) are left as they are, because PowerShell does not
    // expand single-quoted strings.
    EXPECT_EQ(adapter_names_array(AWKWARD), "@('Wi-Fi d''été','LAN $env:USERNAME `n $(calc)')");
    EXPECT_EQ(adapter_names_array({"Ethernet", "Wi-Fi"}), "@('Ethernet','Wi-Fi')");
    // Errors are silenced, each name is disabled by both netsh and Disable-NetAdapter, and after a
    // 450 ms pause the script exits 0 whatever happened. Whether a cut worked is therefore judged
    // by the later adapter reads.
    EXPECT_EQ(adapter_disable_script(AWKWARD),
              "$ErrorActionPreference='SilentlyContinue'; $names=@('Wi-Fi d''été','LAN $env:USERNAME `n $(calc)'); "
              "foreach($n in $names){   & netsh interface set interface name=$n admin=disabled | Out-Null;   "
              "Get-NetAdapter -Name $n -IncludeHidden -ErrorAction SilentlyContinue |     Disable-NetAdapter "
              "-Confirm:$false -ErrorAction SilentlyContinue }; Start-Sleep -Milliseconds 450; exit 0");
    // The script counts the adapters that Enable-NetAdapter succeeded on and exits 3 when none
    // did; the port reports that as a failed restore, as checked further down.
    EXPECT_EQ(adapter_enable_script(AWKWARD),
              "$ErrorActionPreference='SilentlyContinue'; $names=@('Wi-Fi d''été','LAN $env:USERNAME `n $(calc)'); "
              "$enabled=0; foreach($n in $names){   & netsh interface set interface name=$n admin=enabled | "
              "Out-Null;   $items=Get-NetAdapter -Name $n -IncludeHidden -ErrorAction SilentlyContinue;   "
              "foreach($item in @($items)){     try { $item | Enable-NetAdapter -Confirm:$false -ErrorAction Stop; "
              "$enabled++ } catch {}   } }; if($enabled -eq 0){ exit 3 }; Start-Sleep -Milliseconds 700; exit 0");
    // A name holding the placeholder itself is not filled a second time.
    EXPECT_EQ(adapter_names_array({"{names}"}), "@('{names}')");
    // A name equal to the placeholder text shows up literally once in the script.
    EXPECT_NE(adapter_disable_script({"{names}"}).find("$names=@('{names}');"), std::string::npos);
}

TEST(PowerShellAdapterPort, ReadsTheLinesAndChangesThroughTheWaitForm) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    // The exact argv the port must run; the scripted runner answers calls by matching argv.
    const std::vector<std::string> read = {"powershell", "-NoProfile", "-Command", active_adapters_command()};
    EXPECT_NE(active_adapters_command().find(
                  "Get-NetAdapter -Physical -ErrorAction SilentlyContinue | Where-Object {$_.Status -eq 'Up' -and "
                  "$_.Name -notmatch 'Bluetooth'} | Select-Object -ExpandProperty Name"),
              std::string::npos);
    PowerShellAdapterPort port(runner, ElevationHost{[] { return false; }, "C:\\Windows", {}, {}});
    // Nothing is scripted for the read yet, so the port gets no list.
    EXPECT_EQ(port.active_adapters(), Names{});  // PowerShell missing
    // Each line is trimmed and empty lines are dropped: "  Wi-Fi d'été " becomes "Wi-Fi d'été",
    // and the blank CRLF lines disappear.
    runner->on(read, exited(0, "Ethernet 2\r\n  Wi-Fi d'été \r\n\r\n"));
    EXPECT_EQ(port.active_adapters(), (Names{"Ethernet 2", "Wi-Fi d'été"}));
    // A non-zero exit discards the output even when it lists a name.
    runner->on(read, exited(1, "Ethernet\r\n"));
    EXPECT_EQ(port.active_adapters(), Names{});
    // calls()[1] is the second read, and reads use the read time-out.
    EXPECT_EQ(runner->calls()[1].options.timeout_seconds, ADAPTER_READ_TIMEOUT_S);

    const std::string ps = system_powershell_path("C:\\Windows");
    // The cut and the restore are answered only for these exact elevated argv lists built on the
    // system PowerShell path.
    runner->on(elevated_wait_argv(adapter_disable_script(AWKWARD), false, ps), exited(0));
    runner->on(elevated_wait_argv(adapter_enable_script(AWKWARD), false, ps), exited(3));
    // Exit 0 from the disable script means the cut succeeded.
    EXPECT_TRUE(port.cut(AWKWARD));
    EXPECT_FALSE(port.restore(AWKWARD));  // no stored adapter could be enabled
    // No answer is scripted for this argv, so the change fails.
    EXPECT_FALSE(port.cut({"Ethernet"}));  // PowerShell could not be started
    // Every call that is not the read is a change, and each must use the change time-out and be
    // waited for.
    for (const auto& call : runner->calls()) {
        if (call.argv == read) continue;
        EXPECT_EQ(call.options.timeout_seconds, ADAPTER_CHANGE_TIMEOUT_S);
        EXPECT_TRUE(call.waited);
    }
}

// A dashboard and the Internet control over a scripted port, with time and workers in hand.
struct Rig {
    // adapters: the port the feature uses instead of the scripted one.
    explicit Rig(bool online, std::shared_ptr<NetworkAdapterPort> adapters = nullptr) : other(std::move(adapters)) {
        // The switch and the sampler start in the same state, and level 40 with "12.0 Mbits/s"
        // gives a cut visible figures to zero.
        dashboard.state().internet_switch_online = online;
        dashboard.sampler().network_online = online;
        dashboard.sampler().network_level = 40;
        dashboard.sampler().network_detail = "12.0 Mbits/s";
    }
    InternetServices services() {
        InternetServices s;
        // When other is given it replaces the scripted port, and port is then left unused.
        s.adapters = other ? other : port;
        s.dialogs = &dialogs;
        s.config = config.get();
        s.dashboard = &dashboard;
        // Pauses are recorded instead of slept, so tests run at once and can compare the list of
        // pause lengths.
        s.sleep = [this](int ms) { sleeps.push_back(ms); };
        return s;
    }
    // A new settings store read from the file, and a new control over it.
    void restart() {
        // The store is read back from the file, so only what was saved survives. It must be
        // rebuilt before internet, because services() hands the feature config.get().
        config = std::make_unique<ConfigStore>(paths);
        internet = std::make_unique<InternetFeature>(workers, services());
    }
    void remember(const Names& names) {
        // Saves the names under the key that a cut writes, as if an earlier cut had run.
        config->update_and_save([&](ConfigData& c) { c["last_disabled_adapters"] = names; });
    }
    // Every worker and hand-over, until nothing is left to run now.
    void settle() {
        // Runs scheduler hand-overs and queued tasks in turns until a pass runs no task, then
        // advances once more to deliver what the last tasks posted; time stays put, so delayed
        // timers remain pending.
        do scheduler.advance(0);
        while (tasks.run_all() > 0);
        scheduler.advance(0);
    }
    bool switch_on() { return dashboard.state().internet_switch_online; }

    testing::TempDir dir;
    // The settings file lives in the temporary directory, which is removed along with the Rig.
    ConfigPaths paths{dir.path() / "config.json", {}};
    std::unique_ptr<ConfigStore> config = std::make_unique<ConfigStore>(paths);
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    DashboardFeature dashboard{workers, {std::make_shared<testing::FakeMetricsSource>()}};
    std::shared_ptr<testing::ScriptedAdapterPort> port = std::make_shared<testing::ScriptedAdapterPort>();
    std::shared_ptr<NetworkAdapterPort> other;
    testing::ScriptedDialogs dialogs;
    std::vector<int> sleeps;
    // Declared last because its initializer calls services(), which reads port, other, dialogs,
    // config and dashboard; it is therefore built after them and destroyed before them.
    std::unique_ptr<InternetFeature> internet = std::make_unique<InternetFeature>(workers, services());
};

// The French title and message expected whenever a cut or restore fails.
const std::string ERROR_TITLE = "Contrôle Internet";
const std::string ERROR_TEXT = "L’action réseau a échoué. Le bouton a été remis dans son état précédent.";

// One failure scenario: reads are the adapter lists that successive reads return, elevated is the
// number of cuts plus restores that run, reads_made is the expected read count, and pauses are the
// expected sleeps.
struct FailureRow {
    const char* situation;
    bool online;     // switch before the press
    Names remembered;
    bool change_ok;  // what the elevated script answers
    std::vector<Names> reads;
    std::string box;  // kind of message shown
    int elevated;     // cuts and restores run
    int reads_made;
    std::vector<int> pauses;
};

TEST(InternetControl, EveryFailurePutsTheSwitchBack) {
    // Worked counts: a cut whose adapter stays up takes 14 reads, made of the read that finds it,
    // one check right after the cut and 12 more, each after a 250 ms pause. A restore that finds
    // nothing up takes 16 reads with 15 pauses of 500 ms. A restore makes no read before its
    // script.
    const std::vector<FailureRow> rows = {
        {"cut with no adapter up", true, {}, true, {{}}, "error", 0, 1, {}},
        {"restore with nothing remembered", false, {}, true, {}, "info", 0, 0, {}},
        {"cut refused or failed", true, {}, false, {{"Ethernet"}}, "error", 1, 2, {}},
        {"restore refused or exit 3", false, {"Ethernet"}, false, {}, "error", 1, 0, {}},
        {"cut ran, adapter still up after 12 further reads", true, {}, true, {{"Ethernet"}}, "error", 1, 14,
         std::vector<int>(12, 250)},
        {"restore ran, nothing up after 16 reads", false, {"Ethernet"}, true, {{}}, "error", 1, 16,
         std::vector<int>(15, 500)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.situation);
        Rig rig(row.online);
        if (!row.remembered.empty()) rig.remember(row.remembered);
        // One flag drives both answers; each row uses only the change that matches its starting
        // switch.
        rig.port->cut_ok = rig.port->restore_ok = row.change_ok;
        rig.port->reads(row.reads);
        // true means the press was accepted and an action started.
        ASSERT_TRUE(rig.dashboard.press_internet_switch());
        // Moved at once, unless nothing was remembered to restore: then it is back already.
        if (row.box != "info") {
            EXPECT_NE(rig.switch_on(), row.online);
        }
        // Whatever the failure, the switch, the in-progress flag and the sampler's online state
        // end where they started.
        rig.settle();
        EXPECT_EQ(rig.switch_on(), row.online);
        EXPECT_FALSE(rig.dashboard.state().internet_action_in_progress);
        EXPECT_EQ(rig.dashboard.sampler().network_online, row.online);
        EXPECT_EQ(static_cast<int>(rig.port->cuts.size() + rig.port->restores.size()), row.elevated);
        EXPECT_EQ(rig.port->read_count, row.reads_made);
        EXPECT_EQ(rig.sleeps, row.pauses);
        // Each failure shows exactly one dialog.
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].kind, row.box);
        if (row.box == "error") {
            EXPECT_EQ(rig.dialogs.shown[0].title, ERROR_TITLE);
            EXPECT_EQ(rig.dialogs.shown[0].message, ERROR_TEXT);
        } else {
            EXPECT_EQ(rig.dialogs.shown[0].title, "Réactiver Internet");
            EXPECT_EQ(rig.dialogs.shown[0].message,
                      "Tovrin n’a pas encore de carte réseau mémorisée. Coupez Internet une première fois avec "
                      "Tovrin afin d’identifier la carte à réactiver.");
        }
        EXPECT_EQ(rig.scheduler.pending(), 0u);  // no status burst after a failure
    }
}

// PowerShell that never answers: each child is killed at its time-out, the step takes the
// failure path, and the switch is free for the next press.
TEST(InternetControl, TimedOutChildrenPutTheSwitchBackAndUnlockIt) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    const std::vector<std::string> read = {"powershell", "-NoProfile", "-Command", active_adapters_command()};
    const std::string ps = system_powershell_path("C:\\Windows");
    // The feature gets a real PowerShellAdapterPort over the scripted runner, so the steps below
    // are driven by runner answers.
    Rig rig(true, std::make_shared<PowerShellAdapterPort>(
                      runner, ElevationHost{[] { return false; }, "C:\\Windows", {}, {}}));
    // Forces the switch to before, presses, settles, and expects the switch back, the lock
    // released and exactly one new error box.
    auto press_and_check = [&rig](bool before, const char* step) {
        SCOPED_TRACE(step);
        const std::size_t boxes = rig.dialogs.shown.size();
        rig.dashboard.state().internet_switch_online = before;
        ASSERT_TRUE(rig.dashboard.press_internet_switch());
        rig.settle();
        EXPECT_EQ(rig.switch_on(), before);
        EXPECT_FALSE(rig.dashboard.state().internet_action_in_progress);
        ASSERT_EQ(rig.dialogs.shown.size(), boxes + 1);
        EXPECT_EQ(rig.dialogs.shown.back().kind, "error");
        EXPECT_EQ(rig.dialogs.shown.back().message, ERROR_TEXT);
    };
    // The first read times out, so the feature finds nothing to cut.
    runner->on(read, testing::timed_out());
    press_and_check(true, "the read that finds what to cut hangs");
    EXPECT_TRUE(rig.port->cuts.empty());

    runner->on(read, exited(0, "Ethernet\r\n"));
    // The read now finds "Ethernet" and the elevated cut times out.
    runner->on(elevated_wait_argv(adapter_disable_script({"Ethernet"}), false, ps), testing::timed_out());
    press_and_check(true, "the elevated cut hangs");

    // The names are saved before a cut runs, so this restore targets "Ethernet" even though the
    // cut above hung.
    runner->on(elevated_wait_argv(adapter_enable_script({"Ethernet"}), false, ps), testing::timed_out());
    press_and_check(false, "the elevated restore hangs");

    const auto calls = runner->calls();
    ASSERT_EQ(calls.size(), 5u);  // read; read, cut, verification read; restore
    for (const auto& call : calls) {
        // The expected time-out is chosen by whether the call is the read.
        const double bound = call.argv == read ? ADAPTER_READ_TIMEOUT_S : ADAPTER_CHANGE_TIMEOUT_S;
        EXPECT_EQ(call.options.timeout_seconds, bound);
    }
}

TEST(InternetControl, EnglishBoxes) {
    Rig rig(false);
    // Switches the dialog language to English for the info box below.
    rig.internet->language_changed(Language::en);
    rig.dashboard.press_internet_switch();
    rig.settle();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].title, "Reconnect Internet");
    EXPECT_EQ(rig.dialogs.shown[0].message,
              "Tovrin does not have a saved network adapter yet. Disconnect Internet once with Tovrin so it can "
              "identify the adapter to reconnect.");
    // Online with no reads scripted, the cut finds no adapter and shows the error box in English.
    Rig cut(true);
    cut.internet->language_changed(Language::en);
    cut.dashboard.press_internet_switch();
    cut.settle();
    ASSERT_EQ(cut.dialogs.shown.size(), 1u);
    EXPECT_EQ(cut.dialogs.shown[0].title, "Internet control");
    EXPECT_EQ(cut.dialogs.shown[0].message, "The network action failed. The switch was restored to its previous state.");
}

TEST(InternetControl, CutIsConfirmedOnceNoAdapterIsUpAndRemembersTheNames) {
    Rig rig(true);
    // The first read finds both names and the second still sees them; after one 250 ms pause the
    // third is empty, which confirms the cut.
    rig.port->reads({AWKWARD, AWKWARD, {}});
    rig.dashboard.press_internet_switch();
    // Runs only the finding read and its hand-over, stopping before the elevated cut.
    rig.tasks.run_next();  // the read that finds what to cut
    rig.scheduler.advance(0);
    // Before the script runs: the names are saved and the figures say offline.
    EXPECT_TRUE(rig.port->cuts.empty());
    // The names are saved before the script runs, so a restore has them even if the cut never
    // completes.
    EXPECT_EQ(last_disabled_adapters(load_config(rig.paths)), AWKWARD);
    EXPECT_FALSE(rig.dashboard.sampler().network_online);
    // Zeroed from the 40 and "12.0 Mbits/s" that Rig set.
    EXPECT_EQ(rig.dashboard.sampler().network_level, 0);
    EXPECT_EQ(rig.dashboard.sampler().network_detail, "0 Kbits/s");
    rig.settle();
    EXPECT_EQ(rig.port->cuts, std::vector<Names>{AWKWARD});
    EXPECT_EQ(rig.sleeps, std::vector<int>{250});
    EXPECT_FALSE(rig.switch_on());
    EXPECT_FALSE(rig.dashboard.state().internet_action_in_progress);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // A cut schedules no status burst, unlike a restore.
    EXPECT_EQ(rig.scheduler.pending(), 0u);

    // After a restart the remembered names are what a restore enables, every time.
    rig.restart();
    rig.port->reads({AWKWARD});
    for (int i = 0; i < 2; ++i) {
        // The switch is forced off each time, so each press is a restore.
        rig.dashboard.state().internet_switch_online = false;
        rig.dashboard.press_internet_switch();
        rig.settle();
        EXPECT_TRUE(rig.switch_on());
    }
    EXPECT_EQ(rig.port->restores, (std::vector<Names>{AWKWARD, AWKWARD}));
}

TEST(InternetControl, RestoreConfirmsThenRereadsInABurst) {
    Rig rig(false);
    rig.remember({"Ethernet"});
    rig.dashboard.sampler().network_level = 0;
    // The check after the restore finds nothing, then after 500 ms nothing again, then after
    // another 500 ms "Ethernet", which confirms the restore with pauses {500, 500}.
    rig.port->reads({{}, {}, {"Ethernet"}});
    rig.dashboard.press_internet_switch();
    rig.settle();
    EXPECT_TRUE(rig.switch_on());
    EXPECT_TRUE(rig.dashboard.sampler().network_online);
    // Expected to become 1 once the restore is confirmed, starting from the 0 set above.
    EXPECT_EQ(rig.dashboard.sampler().network_level, 1);
    EXPECT_EQ(rig.sleeps, (std::vector<int>{500, 500}));
    EXPECT_TRUE(rig.dialogs.shown.empty());

    // The burst: one read at 1, 2.5, 4.5, 7 and 10 s.
    const int before = rig.port->read_count;
    std::vector<long long> read_at;
    // Moves time in 500 ms steps over 12 s and records the clock whenever settling made a read;
    // the gaps expected below are 1.5, 2, 2.5 and 3 s.
    for (int ms = 0; ms < 12000; ms += 500) {
        rig.scheduler.advance(500);
        const int reads = rig.port->read_count;
        rig.settle();
        if (rig.port->read_count > reads) read_at.push_back(rig.scheduler.now_ms());
    }
    EXPECT_EQ(read_at, (std::vector<long long>{1000, 2500, 4500, 7000, 10000}));
    // Exactly five reads make up the burst.
    EXPECT_EQ(rig.port->read_count, before + 5);
}

TEST(InternetControl, StatusReadsSetTheSwitchOnlyWhenNoActionRuns) {
    Rig rig(false);
    // The job is looked up by name; an empty function means no such job.
    auto job = rig.internet->startup_job("refresh_network_status_async");
    ASSERT_TRUE(job);
    rig.port->reads({{"Ethernet"}});
    // The read finds "Ethernet", so the switch turns on and the level stays at the 40 that Rig
    // set.
    job();
    rig.settle();
    EXPECT_TRUE(rig.switch_on());
    EXPECT_TRUE(rig.dashboard.sampler().network_online);
    EXPECT_EQ(rig.dashboard.sampler().network_level, 40);

    // A failed read counts as no adapter; during an action the switch is left alone.
    rig.port->reads({{}});
    // While an action is flagged as running, a read still updates the sampler but leaves the
    // switch as it is.
    rig.dashboard.state().internet_action_in_progress = true;
    rig.internet->refresh_network_status_async();
    rig.settle();
    EXPECT_TRUE(rig.switch_on());
    EXPECT_FALSE(rig.dashboard.sampler().network_online);
    EXPECT_EQ(rig.dashboard.sampler().network_level, 0);
    EXPECT_EQ(rig.dashboard.sampler().network_detail, "0 Kbits/s");
    rig.dashboard.state().internet_action_in_progress = false;
    // With the flag cleared, the empty read now turns the switch off.
    rig.internet->refresh_network_status_async();
    rig.settle();
    EXPECT_FALSE(rig.switch_on());
}

TEST(InternetControl, ASecondPressDuringAnActionIsIgnored) {
    Rig rig(true);
    rig.port->reads({{"Ethernet"}, {}});
    EXPECT_TRUE(rig.dashboard.press_internet_switch());
    // Refused at once, even before any task has run.
    EXPECT_FALSE(rig.dashboard.press_internet_switch());
    rig.tasks.run_next();
    rig.scheduler.advance(0);
    EXPECT_FALSE(rig.dashboard.press_internet_switch());  // still cutting
    rig.settle();
    EXPECT_EQ(rig.port->cuts.size(), 1u);
    EXPECT_FALSE(rig.switch_on());
    EXPECT_TRUE(rig.dashboard.press_internet_switch());  // done: a restore may start
}

// nmcli missing or NetworkManager not running: the adapters are still read (the card stays
// right), but a press changes nothing and says in one line what it needs, never "no adapter
// remembered" nor "the action failed".
TEST(InternetControl, WithoutTheMeansToChangeAdaptersAPressSaysWhatItNeeds) {
    using State = AdapterControl::State;
    struct Row {
        State state;
        Language lang;
        std::string text;
    };
    const std::vector<Row> rows = {
        {State::program_missing, Language::fr,
         "Couper ou rétablir la connexion demande nmcli de NetworkManager, absent de ce système."},
        {State::program_missing, Language::en,
         "Cutting or restoring the connection needs NetworkManager's nmcli, which this system does not have."},
        {State::program_refused, Language::fr,
         "Couper ou rétablir la connexion demande nmcli de NetworkManager, qui refuse d’agir : NetworkManager "
         "n’est sans doute pas en marche."},
        {State::program_refused, Language::en,
         "Cutting or restoring the connection needs NetworkManager's nmcli, which refuses to act: NetworkManager "
         "is probably not running."},
    };
    for (const auto& row : rows) {
        // Each message is checked for a cut and a restore, with and without remembered names, so
        // neither the "nothing remembered" box nor the failure box may appear instead.
        for (const bool online : {true, false}) {
            for (const bool remembered : {true, false}) {
                SCOPED_TRACE(row.text + (online ? " / cut" : " / restore") + (remembered ? " / remembered" : ""));
                Rig rig(online);
                rig.internet->language_changed(row.lang);
                if (remembered) rig.remember({"eth0"});
                // The feature asks for control once, then stops: no read runs although one is
                // scripted.
                rig.port->control_answer = {row.state, "nmcli", "NetworkManager"};
                rig.port->reads({{"eth0"}});
                ASSERT_TRUE(rig.dashboard.press_internet_switch());
                rig.settle();
                EXPECT_EQ(rig.switch_on(), online);
                EXPECT_FALSE(rig.dashboard.state().internet_action_in_progress);
                EXPECT_EQ(rig.dashboard.sampler().network_online, online);
                EXPECT_EQ(rig.port->control_count, 1);
                EXPECT_EQ(rig.port->read_count, 0);
                EXPECT_TRUE(rig.port->cuts.empty());
                EXPECT_TRUE(rig.port->restores.empty());
                // Remembered names are neither cleared nor written.
                EXPECT_EQ(last_disabled_adapters(load_config(rig.paths)), remembered ? Names{"eth0"} : Names{});
                ASSERT_EQ(rig.dialogs.shown.size(), 1u);
                EXPECT_EQ(rig.dialogs.shown[0].kind, "warning");
                // The title matches the error title, but the box kind is "warning".
                EXPECT_EQ(rig.dialogs.shown[0].title, row.lang == Language::fr ? ERROR_TITLE : "Internet control");
                EXPECT_EQ(rig.dialogs.shown[0].message, row.text);
                EXPECT_EQ(rig.dialogs.shown[0].message.find('\n'), std::string::npos);
                EXPECT_TRUE(rig.dashboard.press_internet_switch());  // free for the next press
            }
        }
    }
}

TEST(InternetControl, OnlyTextsAreRememberedNames) {
    ConfigData config = ConfigData::object();
    EXPECT_EQ(last_disabled_adapters(config), Names{});
    // Only string elements are kept; the number, the null and the nested array are skipped.
    config["last_disabled_adapters"] = ConfigData::parse(R"(["Ethernet", 5, null, ["x"], "Wi-Fi"])");
    EXPECT_EQ(last_disabled_adapters(config), (Names{"Ethernet", "Wi-Fi"}));
    // A single string instead of an array gives no names.
    config["last_disabled_adapters"] = "Ethernet";
    EXPECT_EQ(last_disabled_adapters(config), Names{});
}

}  // namespace
}  // namespace tovrin
