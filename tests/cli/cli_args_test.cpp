// The verbs' options: what is refused, in one line and with status 2, and the help texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli_support.h"
#include "core/settings/command_line.h"

namespace tovrin {
namespace {

using testing::run_cli_on;

// Every case must give EXIT_USAGE, nothing on standard output, and the quoted text inside a
// one-line error.
TEST(CliUsage, MistakesAreOneLineOnErrWithStatusTwo) {
    // says is matched as a substring, so "not '-3'" checks only the end of the message.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"reprot"}, "unknown verb 'reprot'"},
        {{"report", "--jsn"}, "unknown option '--jsn'"},
        {{"report", "--sort", "cpu"}, "unknown option '--sort'"},  // processes only
        {{"report", "-o"}, "-o FILE needs a value"},
        {{"report", "--output="}, "-o FILE needs a value"},
        {{"report", "--lang", "de"}, "--lang is fr or en, not 'de'"},
        {{"report", "--lang"}, "--lang needs a value"},
        {{"report", "--json=yes"}, "--json takes no value"},
        {{"processes", "--sort", "ram"}, "--sort is cpu, memory or name, not 'ram'"},
        {{"processes", "--sort"}, "--sort needs a value"},
        {{"processes", "--top", "0"}, "--top wants a whole number from 1 on, not '0'"},
        {{"processes", "--top", "-3"}, "not '-3'"},
        {{"processes", "--top", "5x"}, "not '5x'"},
        {{"processes", "--top", "99999999999999999999999"}, "--top wants"},
        {{"processes", "--top"}, "--top needs a value"},
        {{"checks", "extra"}, "unknown option 'extra'"},
    };
    // Ports with nothing in them: a usage error is told before anything is read.
    const cli::CliPorts ports;
    for (const auto& c : cases) {
        const auto run = run_cli_on(c.args, ports);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run.status, cli::EXIT_USAGE);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The first newline must be the last character; an empty err would pass this line, but
        // then the find above fails.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

// parse_cli is called directly, with "--top=3" and "--sort name" showing both the joined and the
// separate value forms.
TEST(CliUsage, OptionsAreReadInAnyOrder) {
    const auto parsed = cli::parse_cli({"processes", "--top=3", "--json", "--sort", "name", "--lang", "en", "-o", "x"});
    // On success the variant holds a CliRequest; a failure would hold the other alternative.
    ASSERT_TRUE(std::holds_alternative<cli::CliRequest>(parsed));
    const auto& request = std::get<cli::CliRequest>(parsed);
    EXPECT_EQ(request.verb, cli::Verb::processes);
    EXPECT_TRUE(request.json);
    EXPECT_EQ(request.top, 3u);
    EXPECT_EQ(request.order, cli::ProcessOrder::name);
    EXPECT_EQ(request.lang, Language::en);
    EXPECT_EQ(request.output, std::filesystem::path("x"));
}

// Each verb in COMMAND_LINE_VERBS must answer "--help" with status OK and usage on standard
// output, and appear in the global help after two spaces and before one.
TEST(CliUsage, EachVerbHasItsHelpAndTheGlobalHelpListsThem) {
    const cli::CliPorts ports;
    const std::string global = help_text("config.json");
    for (const auto& verb : COMMAND_LINE_VERBS) {
        const std::string name(verb.name);
        const auto run = run_cli_on({name, "--help"}, ports);
        EXPECT_EQ(run.status, cli::EXIT_OK) << name;
        // rfind from position 0 tests that the output starts with the usage line.
        EXPECT_EQ(run.out.rfind("Usage: tovrin " + name + " [", 0), 0u) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_NE(global.find("  " + name + " "), std::string::npos) << name;
    }
    // "-h" works as the short form, and only processes documents "--top".
    EXPECT_NE(run_cli_on({"processes", "-h"}, ports).out.find("--top N"), std::string::npos);
    EXPECT_EQ(run_cli_on({"report", "--help"}, ports).out.find("--top"), std::string::npos);
}

}  // namespace
}  // namespace tovrin
