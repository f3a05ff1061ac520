/*
 * Checks the hidden-process helpers against ScriptedRunner, which returns a canned RunResult per
 * argv and fails commands it was not given. check_output_hidden returns stdout or throws a
 * ProcessError carrying kind, program and texts in both languages. run_hidden throws when the
 * process did not start or timed out, but returns a non-zero exit. popen_hidden starts without
 * waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/programs/hidden_process.h"
#include "fakes/scripted_runner.h"

using tovrin::ProcessError;
using namespace tovrin::testing;

TEST(HiddenProcess, EveryFailureCarriesItsKindProgramAndTexts) {
    ScriptedRunner runner;
    runner.on({"ok"}, exited(0, "out"));
    runner.on({"bad"}, exited(2, "", "boom"));
    runner.on({"slow"}, timed_out());
    // An empty RunResult is not started and has no error text, so the message falls back to a
    // generic one.
    runner.on({"silent"}, tovrin::RunResult{});  // refused without a reason
    EXPECT_EQ(tovrin::check_output_hidden(runner, {"ok"}), "out");
    tovrin::RunOptions twelve;
    // 12.9 s is reported as 12 s: the seconds are cut, not rounded.
    twelve.timeout_seconds = 12.9;
    const struct {
        std::vector<std::string> argv;
        ProcessError::Kind kind;
        const char* program;
        const char* fr;
        const char* en;
    } cases[] = {
        {{"bad"}, ProcessError::Kind::failed_exit, "bad", "code de sortie 2", "exit status 2"},
        {{"slow"}, ProcessError::Kind::timed_out, "slow", "pas de réponse en 12 s", "no answer in 12 s"},
        {{"missing"}, ProcessError::Kind::not_started, "missing", "No such file or directory",
         "No such file or directory"},
        {{"silent"}, ProcessError::Kind::not_started, "silent", "le programme n’a pas pu être lancé",
         "the program could not be started"},
        {{}, ProcessError::Kind::not_started, "(no program)", "empty command", "empty command"},
    };
    for (const auto& c : cases) {
        const std::string first = c.argv.empty() ? "" : c.argv[0];
        try {
            tovrin::check_output_hidden(runner, c.argv, twelve);
            ADD_FAILURE() << "no failure for " << first;
        } catch (const ProcessError& e) {
            EXPECT_EQ(e.kind(), c.kind) << first;
            EXPECT_EQ(e.program(), c.program) << first;
            EXPECT_EQ(process_error_text(e, tovrin::Language::fr), c.fr) << first;
            EXPECT_EQ(process_error_text(e, tovrin::Language::en), c.en) << first;
            // what() joins the program and the English text.
            EXPECT_EQ(std::string(e.what()), std::string(c.program) + ": " + c.en);
        }
    }
    // A time-out the caller never set has no number to give.
    try {
        tovrin::run_hidden(runner, {"slow"});
        ADD_FAILURE() << "no failure";
    } catch (const ProcessError& e) {
        EXPECT_EQ(process_error_text(e, tovrin::Language::en), "No answer in time.");
    }
}

TEST(HiddenProcess, RunHiddenLeavesTheExitCodeToTheCaller) {
    ScriptedRunner runner;
    runner.on({"bad"}, exited(5, "o", "e"));
    const auto r = tovrin::run_hidden(runner, {"bad"});
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, "e");
    EXPECT_THROW(tovrin::run_hidden(runner, {"nothing"}), ProcessError);

    // The third argument is the timeout in seconds, and the hidden window is set though the caller
    // did not ask for it.
    tovrin::run_hidden(runner, {"bad"}, 35.0);
    ASSERT_TRUE(runner.calls().back().options.timeout_seconds);
    EXPECT_EQ(*runner.calls().back().options.timeout_seconds, 35.0);
    EXPECT_TRUE(runner.calls().back().options.hidden_window);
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
    // popen_hidden does not wait, and a program it cannot start still throws.
    EXPECT_FALSE(calls[1].waited);
    EXPECT_THROW(tovrin::popen_hidden(runner, {"missing"}), ProcessError);
}
