// The built program itself: a verb runs without any display and prints its JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace tovrin {
namespace {

// Runs the built program through the real process runner, as a user would from a shell.
TEST(CliProgram, ReportJsonWithoutADisplay) {
#ifndef _WIN32
    // What a display would need is gone: only the verb's own reading is left.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
#endif
    // TOVRIN_PROGRAM names the program, looked for in the test's own folder.
    const auto program = platform::executable_dir() / TOVRIN_PROGRAM;
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    // u8string yields char8_t, copied into a plain std::string for the argument list.
    const auto utf8 = program.u8string();
    RunOptions options;
    // A hung program fails the test after 60 seconds rather than blocking it.
    options.timeout_seconds = 60;
    const auto run = platform::make_process_runner()->run({std::string(utf8.begin(), utf8.end()), "report", "--json"},
                                                          options);
    ASSERT_TRUE(run.started) << run.error_text;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // parse throws on output that is not JSON, which fails the test.
    const auto json = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(json["schema"], 1);
    EXPECT_EQ(json["kind"], "report");
    EXPECT_TRUE(json["system"].contains("Computer")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// Status 2 is the same usage status the option tests expect, seen from outside the process.
TEST(CliProgram, AnUnknownVerbIsStatusTwo) {
    const auto program = platform::executable_dir() / TOVRIN_PROGRAM;
    const auto utf8 = program.u8string();
    RunOptions options;
    options.timeout_seconds = 60;
    const auto run = platform::make_process_runner()->run({std::string(utf8.begin(), utf8.end()), "reprot"}, options);
    ASSERT_TRUE(run.started) << run.error_text;
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("unknown verb 'reprot'"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tovrin
