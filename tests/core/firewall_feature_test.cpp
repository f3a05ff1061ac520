/*
 * Drives FirewallFeature end to end against fakes. A FakeFirewall stands for the rule store and
 * the script runner, ScriptedDialogs answers file pickers and yes/no prompts in queue order, and a
 * manual scheduler and task runner decide when background reads and timers run. Each test builds a
 * FirewallFixture, calls a feature method, then steps time with advance() or run_workers() and
 * checks the shown rows, the status line, the dialogs raised and the scripts sent to the fake. The
 * tests pin three rules: one read runs at a time, a failed read keeps the last rows, and a script
 * that starts is followed by a timed burst of confirming reads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/app/startup_jobs.h"
#include "core/firewall/firewall_feature.h"
#include "fakes/fake_firewall.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// Owns every fake the feature talks to, and the feature itself; tests reach into the members
// directly to script answers and inspect calls.
struct FirewallFixture {
    // Passing with_port = false leaves services.port unset, which the last test shows makes the
    // feature unavailable. The two limits default to the production constants and only the folder
    // test lowers them.
    explicit FirewallFixture(bool with_port = true, std::size_t max_folder_executables = MAX_FOLDER_EXECUTABLES,
                             std::size_t max_folder_entries = MAX_FOLDER_ENTRIES) {
        FirewallServices services;
        services.max_folder_executables = max_folder_executables;
        services.max_folder_entries = max_folder_entries;
        if (with_port) services.port = port;
        services.dialogs = &dialogs;
        feature = std::make_unique<FirewallFeature>(workers, services);
    }
    void advance(int ms) { scheduler.advance(ms); }
    // Results need both steps. run_all executes the queued worker tasks, then advancing the
    // scheduler by zero runs what is due now, which is where finished work becomes visible in
    // these tests.
    void run_workers() {
        tasks.run_all();
        scheduler.advance(0);
    }
    std::vector<std::string> shown_names() const {
        std::vector<std::string> names;
        for (const auto& r : feature->shown_rules()) names.push_back(r.name);
        return names;
    }

    // Declaration order matters: workers is built from scheduler and tasks, so both must come
    // first. feature comes last so it is destroyed before everything it was given.
    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    ScriptedDialogs dialogs;
    std::shared_ptr<FakeFirewall> port = std::make_shared<FakeFirewall>();
    std::unique_ptr<FirewallFeature> feature;
};

TEST(FirewallFeature, ReadsAtStartupOnceAtATimeAndSortsOwnRulesFirst) {
    FirewallFixture f;
    const auto job = f.feature->startup_job("refresh_firewall_rules_async");
    ASSERT_TRUE(job);
    // The delay lives in the shared startup schedule, not in the feature: the read starts 3800 ms
    // after launch.
    const auto jobs = startup_schedule();
    const auto it = std::find_if(jobs.begin(), jobs.end(), [](const auto& j) { return j.name == "refresh_firewall_rules_async"; });
    ASSERT_NE(it, jobs.end());
    EXPECT_EQ(it->delay_ms, 3800);

    // Three rules out of order: an unrelated name with no program, one in the 'Tovrin - Block -'
    // form the feature creates, and one with another program.
    f.port->rules = {blocking_rule("zeta"), blocking_rule("Tovrin - Block - demo - 449181d03e - OUT", "Outbound", "C:\\Games\\demo.exe"),
                     blocking_rule("Alpha", "Outbound", "C:\\A\\a.exe")};
    job();
    EXPECT_TRUE(f.feature->firewall_loading());
    EXPECT_EQ(f.feature->firewall_status(), "Lecture des règles du pare-feu...");
    EXPECT_EQ(f.feature->firewall_loader_text(), "◐ Lecture des règles du pare-feu...");
    // One 140 ms step moves the loader glyph from its first frame to the next.
    f.advance(140);
    EXPECT_EQ(f.feature->firewall_loader_text(), "◓ Lecture des règles du pare-feu...");
    // Refresh presses and the first visit while reading start nothing more.
    f.feature->refresh_firewall_rules_async();
    if (auto visit = f.feature->first_view("reseau")) visit();
    f.run_workers();
    EXPECT_EQ(f.port->reads, 1);
    EXPECT_FALSE(f.feature->firewall_loading());
    EXPECT_TRUE(f.feature->firewall_loaded());
    EXPECT_EQ(f.feature->firewall_loader_text(), "");
    // Own rules go first, then the others by name.
    EXPECT_EQ(f.shown_names(),
              (std::vector<std::string>{"Tovrin - Block - demo - 449181d03e - OUT", "Alpha", "zeta"}));
    // Two programs: demo.exe and a.exe are the only non-empty program paths, and zeta's empty one
    // is not counted.
    EXPECT_EQ(f.feature->firewall_status(), "3 règles de blocage – 2 programmes isolés");
    EXPECT_FALSE(f.feature->first_view("reseau"));  // loaded: a visit reads nothing
    // Switching language re-renders the same counts without another read.
    f.feature->language_changed(Language::en);
    EXPECT_EQ(f.feature->firewall_status(), "3 block rules - 2 isolated programs");
}

TEST(FirewallFeature, BrokenReadKeepsTheLastRulesAndSaysWhy) {
    FirewallFixture f;
    f.port->rules = {blocking_rule("A")};
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    // Scripts the next read to return no rules plus an error text, as a failed PowerShell read
    // would.
    f.port->answer({{}, std::string("réponse JSON illisible")});
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    // The rows from the good read stay, and the status carries the reader's error text unchanged.
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(f.feature->firewall_status(), "Règles de blocage détectées : erreur (réponse JSON illisible)");
    f.feature->language_changed(Language::en);
    EXPECT_EQ(f.feature->firewall_status(), "Detected block rules : erreur (réponse JSON illisible)");
}

TEST(FirewallFeature, HeaderSortTogglesOnTheSameColumnAndReloadRestoresDefaultOrder) {
    FirewallFixture f;
    // The load puts them in name order a, b, c; only a is outbound, so b and c show as Entrant.
    f.port->rules = {blocking_rule("b"), blocking_rule("a", "Outbound"), blocking_rule("c")};
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    f.feature->sort_firewall_rules(3);  // Entrant, Entrant, Sortant
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"b", "c", "a"}));
    // A second press on the same column flips to descending. Sortant a comes first, then Entrant b
    // and c in their earlier order, since ties keep their place.
    f.feature->sort_firewall_rules(3);
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"a", "b", "c"}));
    f.feature->sort_firewall_rules(5);  // another column starts ascending
    // last_sort holds the column and whether it is descending, so {5, false} marks the first,
    // ascending press.
    EXPECT_EQ(f.feature->last_sort(), (std::optional<std::pair<std::size_t, bool>>{{5, false}}));
    f.feature->sort_firewall_rules(5);
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"c", "b", "a"}));
    // A reload puts the rows back in default order but still remembers {5, true}.
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.feature->last_sort(), (std::optional<std::pair<std::size_t, bool>>{{5, true}}));
}

TEST(FirewallFeature, BlockingAFileAsksThenRunsTheScriptAndConfirmsByReading) {
    FirewallFixture f;
    TempDir dir("fw_block");
    // A folder name with a quote and a dollar sign, plus an accented file name, check that the
    // prompt and the script carry the path as plain text.
    const auto exe = dir.path() / std::filesystem::path(u8"O'Neil $x") / std::filesystem::path(u8"démo.exe");
    std::filesystem::create_directories(exe.parent_path());
    std::ofstream(exe) << "MZ";

    // Three ways out with no script: no picker answer queued (cancel), a file that does not exist,
    // and a No at the prompt. Each call opens the picker once, hence three requests.
    f.feature->block_firewall_file();  // cancelled
    f.dialogs.answer_open(dir.path() / "gone.exe");
    f.feature->block_firewall_file();  // no such file
    f.dialogs.answer_open(exe);
    f.dialogs.answer(false);
    f.feature->block_firewall_file();  // No
    EXPECT_TRUE(f.port->scripts.empty());
    ASSERT_EQ(f.dialogs.open_requests.size(), 3u);
    EXPECT_EQ(f.dialogs.open_requests[0].title, "Bloquer un fichier");
    EXPECT_EQ(f.dialogs.open_requests[0].file_types,
              (std::vector<std::pair<std::string, std::string>>{{"Executables", "*.exe"}, {"Tous les fichiers", "*.*"}}));

    // The same Windows-form text feeds the expected prompt, the script and the rule names.
    const std::string path = windows_path_text(exe);
    f.dialogs.answer_open(exe);
    f.dialogs.answer(true);
    f.feature->block_firewall_file();
    EXPECT_EQ(f.dialogs.shown.back().message, "Bloquer ce programme en entrée et en sortie ?\n\n" + path);
    ASSERT_EQ(f.port->scripts.size(), 1u);
    EXPECT_EQ(f.port->scripts[0].name, "tovrin_firewall_block");
    EXPECT_EQ(f.port->scripts[0].text, firewall_block_script({path}));
    EXPECT_EQ(f.feature->firewall_status(), "Règles de pare-feu créées");

    // Windows took the outbound rule only: the reads at 900, 1800 and 3200 ms wait, the
    // last one says what is missing.
    const auto [out_name, in_name] = firewall_rule_names(path);
    f.port->rules = {blocking_rule(out_name, "Outbound", path)};
    // Steps of 900, 900 and 1400 land on the reads at 900, 1800 and 3200 ms. Each shows the count
    // found so far and no missing note yet.
    for (int step : {900, 900, 1400}) {
        f.advance(step);
        f.run_workers();
        EXPECT_EQ(f.feature->firewall_status(), "1 règles de blocage – 1 programmes isolés");
    }
    // At 5200 ms the fourth and last read runs; with IN still absent it appends the 1-of-2 note.
    f.advance(2000);
    f.run_workers();
    EXPECT_EQ(f.port->reads, 4);
    EXPECT_EQ(f.feature->firewall_status(),
              "1 règles de blocage – 1 programmes isolés – 1 règle(s) sur 2 absente(s) après l’opération");
}

TEST(FirewallFeature, BurstSkipsReadsWhileOneRunsAndStopsCheckingOnceAllRulesAppear) {
    FirewallFixture f;
    const std::string path = "C:\\Games\\demo.exe";
    f.feature->run_firewall_block_rules({path});
    const auto [out_name, in_name] = firewall_rule_names(path);
    f.port->rules = {blocking_rule(out_name, "Outbound", path), blocking_rule(in_name, "Inbound", path)};
    // Two timer steps with no worker run between them. The 900 ms read is still queued at 1800 ms,
    // so that read is dropped rather than stacked.
    f.advance(900);
    f.advance(900);  // the 900 ms read still runs: the 1800 ms one is dropped
    f.run_workers();
    EXPECT_EQ(f.port->reads, 1);
    EXPECT_EQ(f.feature->firewall_status(), "2 règles de blocage – 1 programmes isolés");
    // The 3200 and 5200 ms reads still run, three reads in all. With both OUT and IN present, no
    // missing note is added.
    f.advance(1400);
    f.run_workers();
    f.advance(2000);
    f.run_workers();
    EXPECT_EQ(f.port->reads, 3);
    EXPECT_EQ(f.feature->firewall_status(), "2 règles de blocage – 1 programmes isolés");
}

TEST(FirewallFeature, FolderBlockingCountsRulesAndRefusesEmptyOrHugeFolders) {
    FirewallFixture f(true, 50, 80);  // small limits keep the huge folders quick to make
    TempDir dir("fw_folder");
    const auto root = dir.path() / "jeux";
    // Two executables, one upper-case in a subfolder, plus a text file that must be skipped; vide
    // stays empty.
    for (const char* name : {"a.exe", "sub/B.EXE", "notes.txt"}) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << "x";
    }
    std::filesystem::create_directories(dir.path() / "vide");

    f.dialogs.answer_open(dir.path() / "vide");
    f.feature->block_firewall_folder();
    f.run_workers();
    EXPECT_EQ(f.dialogs.shown.back().kind, "info");
    EXPECT_EQ(f.dialogs.shown.back().message, "Aucun exécutable .exe trouvé dans ce dossier.");

    f.dialogs.answer_open(root);
    f.dialogs.answer(true);
    // Picks root and queues Yes. The walk is a worker task, so the confirmation cannot appear
    // until that task runs.
    f.feature->block_firewall_folder();
    EXPECT_EQ(f.dialogs.shown.back().kind, "folder");  // the walk has not run yet
    f.feature->block_firewall_folder();                // nor does a second one start meanwhile
    EXPECT_EQ(f.tasks.run_all(), 1);
    f.scheduler.advance(0);
    // 2 executables give 4 rules: one outbound and one inbound each.
    EXPECT_EQ(f.dialogs.shown.back().message,
              "Bloquer tous les exécutables trouvés dans ce dossier ?\n\n" + windows_path_text(root) +
                  "\n\nExécutables détectés : 2\nRègles créées : 4");
    ASSERT_EQ(f.port->scripts.size(), 1u);
    // The script uses the canonical folder path with backslashes, and the files come sorted by
    // relative path.
    const std::string canonical = windows_path_text(std::filesystem::canonical(root));
    EXPECT_EQ(f.port->scripts[0].text,
              firewall_block_script({canonical + "\\a.exe", canonical + "\\sub\\B.EXE"}));

    // Past either limit nothing is blocked, and the user is told which one.
    const auto many_exe = dir.path() / "many exe";
    std::filesystem::create_directories(many_exe);
    // Names 0 to 50 make 51 executables, one past the limit of 50.
    for (std::size_t i = 0; i <= 50; ++i) std::ofstream(many_exe / (std::to_string(i) + ".exe"));
    const auto many_entries = dir.path() / "many entries";
    // 9 folders named 0 to 8 holding 81 subfolders make 90 entries against a limit of 80, with no
    // executable among them.
    for (std::size_t i = 0; i <= 80; ++i) {
        std::filesystem::create_directories(many_entries / std::to_string(i % 9) / std::to_string(i));
    }
    struct Case {
        std::filesystem::path folder;
        Language lang;
        std::string warning;
    };
    const Case cases[] = {
        {many_exe, Language::fr,
         "Ce dossier contient plus de 50 exécutables : aucune règle n’a été créée. Choisissez un dossier plus précis."},
        {many_entries, Language::fr,
         "Ce dossier contient plus de 80 éléments, trop pour être parcouru : aucune règle n’a été créée. Choisissez "
         "un dossier plus précis."},
        {many_entries, Language::en,
         "This folder holds more than 80 entries, too many to go through: no rule was created. Choose a narrower "
         "folder."},
    };
    for (const Case& c : cases) {
        f.feature->language_changed(c.lang);
        f.dialogs.answer_open(c.folder);
        f.feature->block_firewall_folder();
        f.run_workers();
        EXPECT_EQ(f.dialogs.shown.back().kind, "warning") << c.folder;
        EXPECT_EQ(f.dialogs.shown.back().message, c.warning) << c.folder;
    }
    // No warning case added a script; the one from root stays alone.
    EXPECT_EQ(f.port->scripts.size(), 1u);
}

TEST(FirewallFeature, DeletingRemovesTheRowAndReportsARuleThatStays) {
    FirewallFixture f;
    // One name has a quote and a dollar sign to test quoting, the other is empty; the empty name
    // sorts first.
    f.port->rules = {blocking_rule("Règle d'$x"), blocking_rule("")};
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    ASSERT_EQ(f.shown_names(), (std::vector<std::string>{"", "Règle d'$x"}));
    // Index 0 is the nameless rule and 7 is past the end; neither runs a script.
    f.feature->delete_firewall_rule_at(0);  // no name: nothing
    f.feature->delete_firewall_rule_at(7);
    f.dialogs.answer(false);
    // The No still shows the prompt, with the name as is; quoting only happens in the script.
    f.feature->delete_firewall_rule_at(1);
    EXPECT_TRUE(f.port->scripts.empty());
    EXPECT_EQ(f.dialogs.shown.back().message, "Supprimer cette règle de pare-feu ?\n\nRègle d'$x");

    f.dialogs.answer(true);
    // After Yes the row is dropped at once, before any read confirms it. The quote is doubled
    // inside the single-quoted literal.
    f.feature->delete_firewall_rule_at(1);
    ASSERT_EQ(f.port->scripts.size(), 1u);
    EXPECT_EQ(f.port->scripts[0].name, "tovrin_firewall_delete");
    EXPECT_EQ(f.port->scripts[0].text, "Remove-NetFirewallRule -DisplayName 'Règle d''$x' -ErrorAction SilentlyContinue");
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{""}));
    EXPECT_EQ(f.feature->firewall_status(), "Règle de pare-feu supprimée");
    // Consent refused: the rule comes back and the last read of the burst says so.
    for (int step : {900, 900, 1400, 2000}) {
        f.advance(step);
        f.run_workers();
    }
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"", "Règle d'$x"}));
    EXPECT_EQ(f.feature->firewall_status(),
              "2 règles de blocage – 0 programmes isolés – la règle existe toujours : Règle d'$x");
}

TEST(FirewallFeature, AScriptThatCannotStartIsAnErrorAndChangesNothing) {
    FirewallFixture f;
    f.port->rules = {blocking_rule("A")};
    f.feature->refresh_firewall_rules_async();
    f.run_workers();
    // From here the fake refuses to start scripts and gives this text.
    f.port->start_error = "CreateProcessW: accès refusé";
    f.dialogs.answer(true);
    f.feature->delete_firewall_rule_at(0);
    // Both a confirmed delete and a block hit the start failure, and neither touches the rows.
    f.feature->run_firewall_block_rules({"C:\\a.exe"});
    EXPECT_EQ(f.shown_names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(f.dialogs.shown.back().kind, "error");
    EXPECT_EQ(f.dialogs.shown.back().message,
              "PowerShell n’a pas pu être lancé en administrateur.\n\nCreateProcessW: accès refusé");
    EXPECT_EQ(f.feature->firewall_status(), "1 règles de blocage – 0 programmes isolés");
    // 6000 ms covers the whole burst window, yet reads stays at the one from the refresh.
    f.advance(6000);
    EXPECT_EQ(f.port->reads, 1);  // no burst
}

TEST(FirewallFeature, WithoutAFirewallNothingRunsOrAsks) {
    // Without a port, every entry point must return without reading or opening a dialog.
    FirewallFixture f(false);
    EXPECT_FALSE(f.feature->available());
    // The startup job is still returned and can be called.
    f.feature->startup_job("refresh_firewall_rules_async")();
    EXPECT_FALSE(f.feature->first_view("reseau"));
    f.feature->block_firewall_file();
    f.feature->block_firewall_folder();
    f.run_workers();
    EXPECT_FALSE(f.feature->firewall_loading());
    EXPECT_TRUE(f.dialogs.shown.empty());
}

}  // namespace
}  // namespace tovrin
