/*
 * Tests the shutdown helpers: turning a menu choice into a delay, building the shutdown command
 * for each host, and run_dashboard_shutdown_choice. That function asks one yes-or-no question
 * through scripted dialogs and, on yes, starts the command through a scripted runner without
 * waiting for it. The last test checks the panel's bounds on narrow and wide canvases.
 */
#include <gtest/gtest.h>

#include "core/monitoring/shutdown.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"

using namespace tovrin;
using tovrin::testing::ScriptedDialogs;
using tovrin::testing::ScriptedRunner;

TEST(Shutdown, Delays) {
    EXPECT_EQ(shutdown_delay("5 min"), 300);
    EXPECT_EQ(shutdown_delay("4 heures"), 14400);
    // Unrecognised text falls back to one hour, and "Annuler" gives no delay, which stands for
    // cancelling.
    EXPECT_EQ(shutdown_delay("whatever"), 3600);
    EXPECT_EQ(shutdown_delay("Annuler"), std::nullopt);
}

TEST(Shutdown, CommandsPerSystem) {
    EXPECT_EQ(shutdown_schedule_argv(3600, Host::windows),
              (std::vector<std::string>{"shutdown", "-s", "-f", "-t", "3600"}));
    EXPECT_EQ(shutdown_cancel_argv(Host::windows), (std::vector<std::string>{"shutdown", "-a"}));
    // Linux takes whole minutes rounded up: 300 s gives +5 and 301 s gives +6.
    EXPECT_EQ(shutdown_schedule_argv(300, Host::linux), (std::vector<std::string>{"shutdown", "-h", "+5"}));
    EXPECT_EQ(shutdown_schedule_argv(301, Host::linux), (std::vector<std::string>{"shutdown", "-h", "+6"}));
    EXPECT_EQ(shutdown_cancel_argv(Host::linux), (std::vector<std::string>{"shutdown", "-c"}));
}

TEST(Shutdown, QuestionsDecideWhatStarts) {
    struct Case { std::string choice; Language lang; bool yes; std::string question; std::vector<std::string> started; };
    // The English question keeps the choice text as given.
    const Case cases[] = {
        {"1 heure", Language::fr, true, "Programmer l'extinction forcée du PC dans 1 heure ?", {"shutdown", "-s", "-f", "-t", "3600"}},
        {"1 heure", Language::en, true, "Schedule forced shutdown in 1 heure?", {"shutdown", "-s", "-f", "-t", "3600"}},
        {"Annuler", Language::fr, true, "Annuler l'extinction programmée ?", {"shutdown", "-a"}},
        {"5 min", Language::fr, false, "Programmer l'extinction forcée du PC dans 5 min ?", {}},
        {"Annuler", Language::en, false, "Cancel scheduled shutdown?", {}},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        ScriptedRunner runner;
        // Both possible commands are scripted to exit with 0, so only the answer decides whether
        // one runs.
        runner.on({"shutdown", "-s", "-f", "-t", "3600"}, tovrin::testing::exited(0));
        runner.on({"shutdown", "-a"}, tovrin::testing::exited(0));
        dialogs.answer(c.yes);
        const bool started = run_dashboard_shutdown_choice(dialogs, runner, c.choice, c.lang, Host::windows);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].title, "Extinction PC");
        EXPECT_EQ(dialogs.shown[0].message, c.question);
        EXPECT_EQ(started, !c.started.empty());
        const auto calls = runner.calls();
        if (c.started.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].argv, c.started);
            // The command is started without waiting for it to end.
            EXPECT_FALSE(calls[0].waited);
        }
    }
}

TEST(Shutdown, PanelBoundsOnNarrowAndWideCanvases) {
    draw::DisplayList list;
    const auto narrow = draw_shutdown_panel(list, {&DARK_COLORS, Language::fr}, 240, "1 heure", "", "");
    EXPECT_EQ(narrow.program.x1, 95);  // never left of the selector
    EXPECT_EQ(narrow.choice, (draw::Bounds{95, 15, 260 - 18, 44}));
    const auto wide = draw_shutdown_panel(list, {&DARK_COLORS, Language::en}, 400, "2 heures", "program", "");
    // On a 400 canvas the program box ends 18 from the right edge and is 150 wide.
    EXPECT_EQ(wide.program, (draw::Bounds{400 - 168, 53, 400 - 18, 77}));
    bool found = false;
    // The English panel must draw a "Schedule" text somewhere in its items.
    for (const auto& item : list.items())
        if (const auto* t = std::get_if<draw::Text>(&item.shape))
            found = found || t->text == "Schedule";
    EXPECT_TRUE(found);
}
