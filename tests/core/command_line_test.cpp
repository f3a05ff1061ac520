// Which command lines open the window, print a text or go to a verb.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/settings/command_line.h"

namespace tovrin {
namespace {

TEST(CommandLine, AVerbComesFirstAndWinsOverTheOptionsAfterIt) {
    const std::pair<std::vector<std::string>, CommandLineAction> cases[] = {
        {{"report"}, CommandLineAction::run_verb},
        {{"report", "--version"}, CommandLineAction::run_verb},
        {{"processes", "--help"}, CommandLineAction::run_verb},
        {{"no-such-verb"}, CommandLineAction::run_verb},  // refused by the verbs' own parser
        {{"-platform", "offscreen", "report"}, CommandLineAction::open_window},
        {{"--help", "report"}, CommandLineAction::print_help},
        {{""}, CommandLineAction::open_window},
    };
    for (const auto& [args, action] : cases) EXPECT_EQ(parse_command_line(args), action) << ::testing::PrintToString(args);
}

}  // namespace
}  // namespace tovrin
