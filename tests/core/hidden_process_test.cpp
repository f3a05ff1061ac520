#include <gtest/gtest.h>

#include "core/programs/hidden_process.h"
#include "fakes/scripted_runner.h"

using tovrin::ProcessError;
using namespace tovrin::testing;

TEST(HiddenProcess, CheckOutputFailsOnEveryKindOfFailure) {
    ScriptedRunner runner;
    runner.on({"ok"}, exited(0, "out"));
    runner.on({"bad"}, exited(2, "", "boom"));
    runner.on({"slow"}, timed_out());
    EXPECT_EQ(tovrin::check_output_hidden(runner, {"ok"}), "out");
    struct Case { std::vector<std::string> argv; ProcessError::Kind kind; };
    const Case cases[] = {{{"bad"}, ProcessError::Kind::failed_exit},
                          {{"slow"}, ProcessError::Kind::timed_out},
                          {{"missing"}, ProcessError::Kind::not_started},
                          {{}, ProcessError::Kind::not_started}};
    for (const auto& c : cases) {
        try {
            tovrin::check_output_hidden(runner, c.argv);
            ADD_FAILURE() << "no failure for " << (c.argv.empty() ? "" : c.argv[0]);
        } catch (const ProcessError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
}

TEST(HiddenProcess, RunHiddenLeavesTheExitCodeToTheCaller) {
    ScriptedRunner runner;
    runner.on({"bad"}, exited(5, "o", "e"));
    const auto r = tovrin::run_hidden(runner, {"bad"});
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, "e");
    EXPECT_THROW(tovrin::run_hidden(runner, {"nothing"}), ProcessError);
}

TEST(HiddenProcess, HiddenWindowUnlessTheCallerAsksOtherwise) {
    ScriptedRunner runner;
    runner.on({"x"}, exited(0));
    tovrin::run_hidden(runner, {"x"});
    tovrin::RunOptions own;
    own.hidden_window = false;
    tovrin::popen_hidden(runner, {"x"}, own);
    const auto calls = runner.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].options.hidden_window);
    EXPECT_FALSE(calls[1].options.hidden_window);
    EXPECT_FALSE(calls[1].waited);
    EXPECT_THROW(tovrin::popen_hidden(runner, {"missing"}), ProcessError);
}
