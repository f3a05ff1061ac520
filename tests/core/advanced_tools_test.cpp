/*
 * Tests for the advanced tools feature and its helpers. advanced_tool_rows builds the launcher
 * table, and decide_launch turns a row's command into an argv, a window key or an install hint for
 * each host. path_lookup decides which programs count as installed on POSIX. ToolsFixture wires an
 * AdvancedToolsFeature to a fake registry, a scripted runner, scripted dialogs and manual workers,
 * so launches, registry edits for the classic context menu and Explorer restarts can be traced;
 * settle() must run before checking results that a worker produces. The last tests check the card
 * and button drawing and the window-size helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "core/tools/advanced_tools.h"
#include "core/tools/advanced_tools_drawing.h"
#include "core/draw/kit.h"
#include "core/tools/tool_kit.h"
#include "fakes/fake_registry.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using testing::FakeRegistry;
using testing::ScriptedDialogs;
using testing::ScriptedRunner;
using Kind = LaunchDecision::Kind;

// The Windows folder has a space, which shows that paths built from it stay one argument each.
const std::string WINDOWS = "D:\\Win dows";
const std::string POWERSHELL = "D:\\Win dows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
const std::string SYSTEM32 = "D:\\Win dows\\System32";

// The lookup answers true only for names in the set, so a test chooses exactly which Linux tools
// are installed.
ProgramLookup installed(std::set<std::string> programs) {
    return [programs = std::move(programs)](const std::string& p) { return programs.count(p) > 0; };
}

TEST(LauncherTable, FourteenRowsInBothLanguagesWithThemeColours) {
    const auto fr = advanced_tool_rows(draw_context_for(Theme::dark, Language::fr), Host::windows);
    const auto en = advanced_tool_rows(draw_context_for(Theme::light, Language::en), Host::windows);
    ASSERT_EQ(fr.size(), 14u);
    ASSERT_EQ(en.size(), 14u);
    for (std::size_t i = 0; i < fr.size(); ++i) {
        EXPECT_FALSE(fr[i].command.empty());
        EXPECT_FALSE(fr[i].badge.empty());
        EXPECT_EQ(fr[i].command, en[i].command);
        // The first seven rows start system programs, and rows 7 to 13 open the program's own
        // windows.
        EXPECT_EQ(is_internal_tool_command(fr[i].command), i >= 7) << fr[i].command;
    }
    EXPECT_EQ(fr[0].title, "Gestionnaire de périphériques");
    EXPECT_EQ(en[0].title, "Device Manager");
    EXPECT_EQ(fr[9].title, "Applications au démarrage");
    EXPECT_EQ(en[13].title, "Internet speed test");
    // Palette colours follow the theme, fixed ones do not.
    EXPECT_EQ(fr[0].color, "#3b82f6");
    EXPECT_EQ(en[0].color, "#2563eb");
    EXPECT_EQ(fr[4].color, en[4].color);
}

// Commands match without regard to letter case, but an .msc argument keeps the case it was given;
// a bare ".msc" is passed through unchanged.
TEST(LaunchTool, WindowsDispatchOfEveryRowAndLetterCase) {
    const auto nothing = installed({});
    const std::vector<std::pair<std::string, std::vector<std::string>>> processes = {
        {"devmgmt.msc", {SYSTEM32 + "\\mmc.exe", SYSTEM32 + "\\devmgmt.msc"}},
        {"services.msc", {SYSTEM32 + "\\mmc.exe", SYSTEM32 + "\\services.msc"}},
        {"regedit.exe", {"regedit.exe"}},
        {"powershell.exe", {SYSTEM32 + "\\cmd.exe", "/c", "start", "", POWERSHELL, "-NoExit"}},
        {"diskmgmt.msc", {SYSTEM32 + "\\mmc.exe", SYSTEM32 + "\\diskmgmt.msc"}},
        {"msconfig.exe", {"msconfig.exe"}},
        {"dxdiag.exe", {"dxdiag.exe"}},
        {"POWERSHELL", {SYSTEM32 + "\\cmd.exe", "/c", "start", "", POWERSHELL, "-NoExit"}},
        {"PowerShell.exe", {SYSTEM32 + "\\cmd.exe", "/c", "start", "", POWERSHELL, "-NoExit"}},
        {"DevMgmt.MSC", {SYSTEM32 + "\\mmc.exe", SYSTEM32 + "\\DevMgmt.MSC"}},
        {".msc", {".msc"}},
    };
    // Consoles run through mmc in System32 with full paths. PowerShell goes through cmd's start,
    // whose empty argument is the window title, so that it gets a console of its own.
    for (const auto& [command, argv] : processes) {
        const LaunchDecision d = decide_launch(command, Host::windows, nothing, WINDOWS);
        EXPECT_EQ(d.kind, Kind::start_process) << command;
        EXPECT_EQ(d.argv, argv) << command;
    }
    // Without the Windows folder known, the console goes to mmc as it was given.
    EXPECT_EQ(decide_launch("devmgmt.msc", Host::windows, nothing, "").argv,
              (std::vector<std::string>{"mmc.exe", "devmgmt.msc"}));
    // Internal commands open a window on both hosts and never produce an argv; the window key is
    // the lower-case command.
    for (std::string_view key : INTERNAL_TOOL_COMMANDS()) {
        for (Host host : {Host::windows, Host::linux}) {
            const LaunchDecision d = decide_launch(key, host, nothing);
            EXPECT_EQ(d.kind, Kind::open_window) << key;
            EXPECT_EQ(d.window, key);
            EXPECT_TRUE(d.argv.empty());
        }
    }
    EXPECT_EQ(decide_launch("__IP_Config__", Host::windows, nothing).window, "__ip_config__");
}

// On Linux each command has a list of candidates, and the first installed one that can run wins;
// when none qualifies, the result is not_installed with a hint.
TEST(LaunchTool, LinuxTakesTheFirstInstalledCandidate) {
    struct Case {
        std::string command;
        std::set<std::string> programs;
        std::vector<std::string> argv;  // empty: nothing installed
    };
    const std::vector<Case> cases = {
        {"devmgmt.msc", {"lshw-gtk", "hardinfo"}, {"hardinfo"}},
        {"services.msc", {"konsole", "xterm", "systemctl"}, {"konsole", "-e", "systemctl", "list-units", "--type=service"}},
        {"services.msc", {"konsole"}, {}},  // no systemctl
        {"regedit.exe", {"dconf-editor"}, {"dconf-editor"}},
        {"regedit.exe", {}, {}},
        {"POWERSHELL", {"xterm", "gnome-terminal"}, {"gnome-terminal"}},
        {"diskmgmt.msc", {"gparted"}, {"gparted"}},
        {"msconfig.exe", {"gnome-tweaks"}, {"gnome-tweaks"}},
        // A short output needs a terminal that stays open.
        {"dxdiag.exe", {"gnome-terminal", "glxinfo"}, {}},
        {"dxdiag.exe", {"gnome-terminal", "xterm", "glxinfo"}, {"xterm", "-hold", "-e", "glxinfo", "-B"}},
    };
    for (const Case& c : cases) {
        const LaunchDecision d = decide_launch(c.command, Host::linux, installed(c.programs));
        if (c.argv.empty()) {
            EXPECT_EQ(d.kind, Kind::not_installed) << c.command;
            EXPECT_FALSE(d.install_hint.empty());
            EXPECT_TRUE(d.argv.empty());
        } else {
            EXPECT_EQ(d.kind, Kind::start_process) << c.command;
            EXPECT_EQ(d.argv, c.argv) << c.command;
        }
    }
    EXPECT_EQ(decide_launch("regedit.exe", Host::linux, installed({})).install_hint, "dconf-editor");
    // Every system row of the table has a Linux tool, and none of them names a Windows program.
    const auto everything = [](const std::string&) { return true; };
    for (const LauncherRow& row : advanced_tool_rows(DrawContext{}, Host::linux)) {
        if (is_internal_tool_command(row.command)) continue;
        const LaunchDecision d = decide_launch(row.command, Host::linux, everything);
        ASSERT_EQ(d.kind, Kind::start_process) << row.command;
        EXPECT_EQ(d.argv.front().find(".exe"), std::string::npos) << row.command;
        EXPECT_FALSE(linux_tool_candidates(row.command).empty());
    }
}

#ifndef _WIN32
// The POSIX search path (':' between folders, execute bits); Windows starts tools by name.
TEST(LaunchTool, PathLookupFindsOnlyExecutableFiles) {
    // One folder holds a file without execute permission, the other an executable script and a
    // subfolder.
    testing::TempDir dir("path_lookup");
    namespace fs = std::filesystem;
    const fs::path a = dir.path() / "a", b = dir.path() / "b";
    fs::create_directories(a);
    fs::create_directories(b / "folder");
    std::ofstream(a / "plain") << "x";
    std::ofstream(b / "tool") << "#!/bin/sh\n";
    fs::permissions(b / "tool", fs::perms::owner_all);
    fs::permissions(a / "plain", fs::perms::owner_read | fs::perms::owner_write);
    // The leading empty entries are skipped; only the executable regular file in b is found.
    const auto lookup = path_lookup("::" + a.string() + ":" + b.string());
    EXPECT_TRUE(lookup("tool"));
    EXPECT_FALSE(lookup("plain"));
    EXPECT_FALSE(lookup("folder"));
    EXPECT_FALSE(lookup("missing"));
    EXPECT_FALSE(lookup(""));
    // A name with a slash is not looked up in any folder.
    EXPECT_FALSE(lookup("b/tool"));
    EXPECT_FALSE(path_lookup("")("tool"));
    // A relative entry is read from the working folder, which the runner never searches.
    ASSERT_TRUE(fs::relative(b).is_relative());
    // A relative folder in the search path is ignored, so the tool inside it is not found.
    EXPECT_FALSE(path_lookup(fs::relative(b).string())("tool"));
}
#endif

// One AdvancedToolsFeature on fakes: the registry and runner are shared with the feature, and the
// dialogs are passed by address, so the fixture must outlive the feature.
struct ToolsFixture {
    explicit ToolsFixture(Host host = Host::windows, std::set<std::string> programs = {}) {
        AdvancedToolsFeature::Services s{registry, runner, &dialogs, host, installed(std::move(programs)), WINDOWS};
        feature = std::make_unique<AdvancedToolsFeature>(workers, s);
        // French is set so that the dialog texts compare against the French wording.
        feature->language_changed(Language::fr);
    }
    // Every worker and hand-over, until nothing is left to run now.
    void settle() {
        do scheduler.advance(0);
        while (tasks.run_all() > 0);
        scheduler.advance(0);
    }
    // Reads the 64-bit registry view of the current user, which is where the feature writes the
    // key.
    bool inproc_exists() const {
        return registry->key_exists(RegistryHive::current_user, std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY),
                                    RegistryView::view_64);
    }
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    ScriptedDialogs dialogs;
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    std::unique_ptr<AdvancedToolsFeature> feature;
};

TEST(LaunchTool, StartsVisibleWithoutWaitingAndReportsFailures) {
    ToolsFixture f;
    const std::vector<std::string> ps = {SYSTEM32 + "\\cmd.exe", "/c", "start", "", POWERSHELL, "-NoExit"};
    // Only this argv is scripted; any other launch fails in the runner with "No such file or
    // directory".
    f.runner->on(ps, testing::exited(0));
    f.feature->launch_tool("PowerShell", "powershell.exe", {});
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, ps);
    // A launched tool is started visible and not waited on.
    EXPECT_FALSE(f.runner->calls()[0].waited);
    EXPECT_FALSE(f.runner->calls()[0].options.hidden_window);
    EXPECT_TRUE(f.dialogs.shown.empty());

    // The mmc argv for services.msc is not scripted, so the runner's failure becomes an error
    // dialog that names the row.
    f.feature->launch_tool("Services", "services.msc", {});  // mmc refused
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "error");
    EXPECT_EQ(f.dialogs.shown[0].title, "Tovrin");
    EXPECT_EQ(f.dialogs.shown[0].message, "Impossible de lancer Services.\n\nNo such file or directory");

    std::vector<std::string> opened;
    // Window keys go to the callback; an exception thrown by it is reported in the same dialog
    // form.
    f.feature->launch_tool("Configuration IP", "__ip_config__", [&](const std::string& key) { opened.push_back(key); });
    EXPECT_EQ(opened, std::vector<std::string>{"__ip_config__"});
    f.feature->launch_tool("Outils PDF", "__pdf_tools__",
                           [](const std::string&) { throw std::runtime_error("window failed"); });
    ASSERT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_EQ(f.dialogs.shown[1].message, "Impossible de lancer Outils PDF.\n\nwindow failed");
    // Two runner calls in all, PowerShell and the failed services attempt; the window keys never
    // reach the runner.
    EXPECT_EQ(f.runner->calls().size(), 2u);  // no window key reached the system
}

TEST(LaunchTool, LinuxNamesWhatToInstallInBothLanguages) {
    // Only xterm is installed: regedit has no candidate, while PowerShell resolves to plain xterm.
    ToolsFixture f(Host::linux, {"xterm"});
    f.feature->launch_tool("Registre", "regedit.exe", {});
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "warning");
    EXPECT_EQ(f.dialogs.shown[0].message,
              "Aucun outil installé pour « Registre ». Installez par exemple : dconf-editor.");
    // Changing the language changes the dialog text on the next launch.
    f.feature->language_changed(Language::en);
    f.feature->launch_tool("Registry Editor", "regedit.exe", {});
    EXPECT_EQ(f.dialogs.shown[1].message, "No tool installed for “Registry Editor”. Install for example: dconf-editor.");
    // A launch with no installed tool makes no runner call.
    EXPECT_TRUE(f.runner->calls().empty());
    f.runner->on({"xterm"}, testing::exited(0));
    f.feature->launch_tool("PowerShell", "powershell.exe", {});
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, std::vector<std::string>{"xterm"});
}

TEST(ClassicContextMenu, EnableWritesTheSubkeyAndOffersTheRestart) {
    ToolsFixture f;
    EXPECT_FALSE(f.feature->is_classic_context_menu_enabled());
    // The kill is scripted to exit with 128; the restart goes on to start Explorer anyway.
    f.runner->on(explorer_kill_argv(WINDOWS), testing::exited(128));
    f.runner->on(explorer_start_argv(WINDOWS), testing::exited(0));
    // Answering yes to the restart question lets the worker run the kill and then the start.
    f.dialogs.answer(true);
    f.feature->set_classic_context_menu(true);
    EXPECT_TRUE(f.runner->calls().empty());  // the restart runs on a worker
    f.settle();
    EXPECT_TRUE(f.feature->is_classic_context_menu_enabled());
    // Enabling writes an empty default value under the subkey, in the 64-bit view.
    EXPECT_EQ(f.registry->value(RegistryHive::current_user, std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY), "",
                                RegistryView::view_64),
              std::optional<RegistryValue>(std::string()));
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "question");
    EXPECT_EQ(f.dialogs.shown[0].message,
              "Menu clic droit classique activé.\n\nRedémarrer Explorer maintenant pour appliquer ?");
    const auto calls = f.runner->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(explorer_kill_argv(WINDOWS), (std::vector<std::string>{SYSTEM32 + "\\taskkill.exe", "/f", "/im", "explorer.exe"}));
    EXPECT_EQ(explorer_start_argv(WINDOWS), (std::vector<std::string>{WINDOWS + "\\explorer.exe"}));
    EXPECT_EQ(calls[0].argv, explorer_kill_argv(WINDOWS));
    // The kill waits hidden, up to EXPLORER_KILL_TIMEOUT_S; the new Explorer is started visible
    // and not waited on.
    EXPECT_TRUE(calls[0].waited);
    EXPECT_TRUE(calls[0].options.hidden_window);
    EXPECT_EQ(calls[0].options.timeout_seconds, EXPLORER_KILL_TIMEOUT_S);
    EXPECT_EQ(calls[1].argv, explorer_start_argv(WINDOWS));
    EXPECT_FALSE(calls[1].waited);
    EXPECT_FALSE(calls[1].options.hidden_window);
    // The kill's exit code is not looked at.
    EXPECT_EQ(f.dialogs.shown.size(), 1u);

    // Enabling again asks again; "no" restarts nothing.
    f.feature->set_classic_context_menu(true);
    f.settle();
    EXPECT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_EQ(f.runner->calls().size(), 2u);
}

TEST(ClassicContextMenu, DisableRemovesBothKeysAndSkipsMissingOnes) {
    ToolsFixture f;
    // Only the inner subkey exists; disabling deletes it and then its parent.
    f.registry->set(std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY), "", std::string(), RegistryHive::current_user);
    f.feature->set_classic_context_menu(false);
    EXPECT_FALSE(f.feature->is_classic_context_menu_enabled());
    EXPECT_FALSE(f.registry->key_exists(RegistryHive::current_user, std::string(CLASSIC_CONTEXT_MENU_KEY),
                                        RegistryView::view_64));
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].message,
              "Menu Windows 11 moderne réactivé.\n\nRedémarrer Explorer maintenant pour appliquer ?");
    // With nothing left to delete, disabling still succeeds and asks about the restart.
    f.feature->set_classic_context_menu(false);  // nothing left to delete
    ASSERT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_EQ(f.dialogs.shown[1].kind, "question");
}

TEST(ClassicContextMenu, ForeignSubkeysAndRefusedWritesReportAndOfferNoRestart) {
    ToolsFixture f;
    f.registry->set(std::string(CLASSIC_CONTEXT_MENU_INPROC_KEY), "", std::string(), RegistryHive::current_user);
    // A subkey that the feature did not write keeps the parent key from being deleted, and the
    // fake reports this as access denied.
    f.registry->add_key(std::string(CLASSIC_CONTEXT_MENU_KEY) + "\\Other", RegistryHive::current_user);
    f.feature->set_classic_context_menu(false);
    // The subkey is deleted before the parent, so the menu reads as disabled even though the
    // parent could not be removed.
    EXPECT_FALSE(f.feature->is_classic_context_menu_enabled());  // the subkey went first
    EXPECT_TRUE(f.registry->key_exists(RegistryHive::current_user, std::string(CLASSIC_CONTEXT_MENU_KEY) + "\\Other",
                                       RegistryView::view_64));
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "error");
    EXPECT_EQ(f.dialogs.shown[0].message, "Impossible de modifier le menu contextuel.\n\nAccess is denied.");

    // Every write now fails, so enabling leaves the state unchanged, shows an error and offers no
    // restart.
    f.registry->fail_writes = "Access is denied.";
    f.feature->set_classic_context_menu(true);
    EXPECT_FALSE(f.feature->is_classic_context_menu_enabled());
    ASSERT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_EQ(f.dialogs.shown[1].kind, "error");
    EXPECT_TRUE(f.runner->calls().empty());
}

TEST(ClassicContextMenu, ExplorerRestartFailureIsReported) {
    ToolsFixture f;
    // Nothing is scripted, so the kill cannot start; the restart stops there and does not start
    // Explorer.
    f.feature->restart_explorer();  // taskkill cannot start
    f.settle();
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].message, "Impossible de redémarrer Explorer.\n\nNo such file or directory");
    EXPECT_EQ(f.runner->calls().size(), 1u);
}

// A kill that hangs is ended at its time-out: the shell is started all the same (Explorer may
// be gone), the time-out is reported, and the next restart may run.
TEST(ClassicContextMenu, AHungExplorerKillTimesOutAndIsReported) {
    ToolsFixture f;
    f.runner->on(explorer_kill_argv(WINDOWS), testing::timed_out());
    f.runner->on(explorer_start_argv(WINDOWS), testing::exited(0));
    f.feature->restart_explorer();
    // The flag stays set from the call until the worker's result is handed back by settle().
    EXPECT_TRUE(f.feature->explorer_restarting());
    // A second call made while the first is running is dropped, so there are still only two runner
    // calls.
    f.feature->restart_explorer();  // dropped while the first runs
    f.settle();
    EXPECT_FALSE(f.feature->explorer_restarting());
    auto calls = f.runner->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].options.timeout_seconds, EXPLORER_KILL_TIMEOUT_S);
    EXPECT_EQ(calls[1].argv, explorer_start_argv(WINDOWS));
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, "error");
    EXPECT_EQ(f.dialogs.shown[0].message, "Impossible de redémarrer Explorer.\n\nPas de réponse à temps.");

    f.runner->on(explorer_kill_argv(WINDOWS), testing::exited(0));
    f.feature->language_changed(Language::en);
    f.feature->restart_explorer();
    f.settle();
    // Two earlier calls plus this run's kill and start make four; a kill that exits normally shows
    // no dialog.
    EXPECT_EQ(f.runner->calls().size(), 4u);
    EXPECT_EQ(f.dialogs.shown.size(), 1u);  // a kill that answers reports nothing
    f.runner->on(explorer_kill_argv(WINDOWS), testing::timed_out());
    f.feature->restart_explorer();
    f.settle();
    ASSERT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_EQ(f.dialogs.shown[1].message, "Unable to restart Explorer.\n\nNo answer in time.");
}

TEST(ClassicContextMenu, CardShowsTheStateAndItsThreeButtons) {
    draw::DisplayList list;
    const DrawContext ctx = draw_context_for(Theme::dark, Language::en);
    // The bounds are the three action buttons in order, each paired with its rectangle.
    const ActionBounds bounds = draw_classic_menu_card(list, ctx, true, 500, std::nullopt, std::nullopt);
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].first, "enable");
    EXPECT_EQ(*bounds[0].second, (draw::Bounds{194, 78, 318, 108}));  // drawn at 620 px
    EXPECT_EQ(*bounds[2].second, (draw::Bounds{470, 78, 606, 108}));
    // Collects every text drawn so far as "text|fill", so both the wording and its colour are
    // checked.
    auto texts = [&list] {
        std::vector<std::string> out;
        for (const auto& item : list.items())
            if (const auto* t = std::get_if<draw::Text>(&item.shape)) out.push_back(t->text + "|" + t->fill);
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    EXPECT_TRUE(has(texts(), "Classic menu enabled|" + ctx.color("good")));
    // The same list receives the second card, so its texts are added after the first card's.
    draw_classic_menu_card(list, ctx, false, 900, std::nullopt, std::nullopt);
    EXPECT_TRUE(has(texts(), "Modern Windows 11 menu|" + ctx.color("accent")));
}

TEST(ToolKit, LightenRaisesEachChannelAndCaps) {
    using extra_tools::_lighten;
    // Each channel is raised by the given amount and capped at ff: f5 + 35 is capped to ff, 9e +
    // 35 = c1, and 0b + 35 = 2e.
    EXPECT_EQ(_lighten("#f59e0b", 35), "#ffc12e");
    // Without an amount each channel gets 24: 3b becomes 53, 82 becomes 9a, and f6 is capped at
    // ff. Upper-case input gives lower-case output.
    EXPECT_EQ(_lighten("#3B82F6"), "#539aff");
    EXPECT_EQ(_lighten("#ffffff", 48), "#ffffff");
    EXPECT_EQ(_lighten("#000000", 0), "#000000");
    // Anything that is not "#" followed by six hex digits comes back unchanged.
    EXPECT_EQ(_lighten("blue", 10), "blue");
    EXPECT_EQ(_lighten("#12345g", 10), "#12345g");
}

TEST(ToolKit, GoldenRatioWindowSizes) {
    using extra_tools::fit_tool_window;
    using extra_tools::tool_window_geometry;
    struct Case {
        int width;
        std::optional<int> min_height;
        int sw, sh, w, h;
    };
    // With no minimum the height is the width divided by the golden ratio, rounded down: 920 /
    // 1.618 = 568.6, giving 568. A given minimum height, as 650 here, wins over that, and small
    // screens shrink the window.
    for (const Case& c : std::vector<Case>{{920, {}, 1920, 1080, 920, 568},
                                           {980, {}, 1920, 1080, 980, 605},
                                           {820, {}, 1920, 1080, 820, 506},
                                           {960, 650, 1920, 1080, 960, 650},
                                           {920, {}, 800, 560, 760, 500},
                                           // 1920 x 1080 at 200 % less a taskbar; a smaller area still
                                           {920, {}, 960, 516, 890, 500},
                                           {920, 650, 700, 450, 700, 450}}) {
        const auto g = tool_window_geometry(c.width, c.min_height, c.sw, c.sh);
        EXPECT_EQ(g.width, c.w) << c.width;
        EXPECT_EQ(g.height, c.h) << c.width;
        // The window is centred horizontally: x = (screen width − width) / 2, never below 0.
        EXPECT_EQ(g.x, std::max(0, (c.sw - c.w) / 2));
        EXPECT_LE(g.min_width, g.width);
        EXPECT_LE(g.min_height, g.height);
    }
    const auto first = tool_window_geometry(920, {}, 1366, 768);
    EXPECT_EQ(first.width, 920);
    EXPECT_EQ(first.height, 568);
    EXPECT_EQ(first.min_width, 760);
    EXPECT_EQ(first.min_height, 500);
    // Asking for more than the screen holds is cut to fit: x = (1366 − 1296) / 2 = 35. A request
    // smaller than the current size keeps the current size.
    const auto grown = fit_tool_window(first, 3000, 3000, 1366, 768);
    EXPECT_EQ(grown.width, 1296);
    EXPECT_EQ(grown.height, 658);
    EXPECT_EQ(grown.x, 35);
    const auto same = fit_tool_window(first, 100, 100, 1366, 768);
    EXPECT_EQ(same.width, 920);
    EXPECT_EQ(same.height, 568);
}

TEST(ToolKit, ButtonWidthsAndLooks) {
    using namespace extra_tools;
    // The expected widths match characters × 8.2, rounded down, with 92 px as a floor: 13 × 8.2 =
    // 106.6 gives 106, and 5 characters give 92.
    for (auto [chars, px] : std::vector<std::pair<int, int>>{{13, 106}, {17, 139}, {18, 147}, {20, 164}, {22, 180},
                                                             {24, 196}, {5, 92}}) {
        EXPECT_EQ(tool_button_width(chars), px) << chars;
    }
    draw::DisplayList list;
    // Item 0 is the button's body and item 2 its label; the list holds only the last button drawn
    // when this is read.
    auto body_and_label = [&list] {
        const auto& items = list.items();
        const auto& body = std::get<draw::Polygon>(items.at(0).shape);
        const auto& label = std::get<draw::Text>(items.at(2).shape);
        return std::make_pair(body.fill, label.fill);
    };
    // Each state's face is the lightened colour shaded until the white label reads on it; orange
    // reaches one shade in every state, so hover and pressed are darker steps of it.
    const draw::ButtonFaces faces = draw::label_faces("#ffb01d", "#ffc12e", ORANGE);
    draw_tool_button(list, "Analyser", ORANGE, 147, {});
    // At rest the body is the rest colour passed through label_fill, and the label is white.
    EXPECT_EQ(body_and_label(), std::make_pair(draw::label_fill("#ffb01d"), std::string("#ffffff")));
    draw_tool_button(list, "Analyser", ORANGE, 147, {.hover = true});
    EXPECT_EQ(body_and_label().first, faces.hover);
    EXPECT_NE(faces.hover, faces.rest);
    draw_tool_button(list, "Analyser", ORANGE, 147, {.hover = true, .enabled = false});
    // Disabled wins over hover: a fixed grey body with DISABLED_TEXT for the label, whatever the
    // base colour.
    EXPECT_EQ(body_and_label(), std::make_pair(std::string("#3a404b"), std::string(DISABLED_TEXT)));
    draw_tool_button(list, "Analyser", ORANGE, 147, {.pressed = true, .enabled = false});
    // Pressed outranks disabled and keeps the pressed face.
    EXPECT_EQ(body_and_label().first, faces.pressed);
    // A colour the label already reads on is kept as it is.
    draw_tool_button(list, "Actualiser", "#475569", 147, {});
    // Each channel is raised by 18 (47 to 59, 55 to 67, 69 to 7b), and the result is kept because
    // white text already reads on it.
    EXPECT_EQ(body_and_label().first, "#59677b");
}

}  // namespace
}  // namespace tovrin
