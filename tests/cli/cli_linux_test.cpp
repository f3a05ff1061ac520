// The verbs on the Linux backend itself, pointed at the fixture trees of /proc and /sys.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "platform/linux/process_source_linux.h"
#include "platform/linux/system_info_linux.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

// The fixture root is fixed at build time; the two folders named below under it stand in for the
// machine's /proc and /sys trees.
const std::filesystem::path FIXTURES = TOVRIN_FIXTURES_DIR;

// A report and a process listing read through the real Linux sources: the expected values hold
// only for the files under the fixture folders.
TEST(CliOnLinuxFixtures, ReportAndProcessesReadTheFixtureMachine) {
    testing::TempDir home;
    cli::CliPorts ports;
    ports.settings.config_path = home.path() / "config.json";
    // Both functions are queried by the source: the first answers nothing for every name it is
    // asked, the second supplies the user name that the report shows as "lea".
    ports.system_info = std::make_shared<platform::LinuxSystemInfoSource>(
        FIXTURES / "linux_sysinfo", [](const std::string&) { return std::optional<std::string>(); },
        [] { return std::optional<std::string>("lea"); });
    // The options hold the clock, page size, processor count and own PID fixed, so the results do
    // not depend on the test machine; the cpu_count of 2 reappears in the JSON.
    ports.processes = std::make_shared<platform::LinuxProcessSource>(
        FIXTURES / "linux_processes", nullptr,
        platform::LinuxProcessOptions{.clock_ticks = 100, .page_size = 4096, .cpu_count = 2, .self_pid = 43});
    // With a zero interval the verb takes its second sample at once, and no sleep function needs
    // to be set.
    ports.process_interval = std::chrono::milliseconds(0);

    const auto report = testing::run_cli_on({"report", "--json"}, ports);
    ASSERT_EQ(report.status, 0) << report.err;
    const auto system = nlohmann::ordered_json::parse(report.out)["system"];
    EXPECT_EQ(system["Computer"], "atelier");
    EXPECT_EQ(system["User"], "lea");
    EXPECT_EQ(system["CpuThreads"], 4);
    const auto text = testing::run_cli_on({"report", "--lang", "en"}, ports);
    EXPECT_NE(text.out.find("AMD Ryzen 7 5800X 8-Core Processor"), std::string::npos) << text.out;

    // The same tree twice: its uptime stands still, so no interval is measured.
    const auto processes = testing::run_cli_on({"processes", "--json", "--sort", "name"}, ports);
    ASSERT_EQ(processes.status, 0) << processes.err;
    const auto json = nlohmann::ordered_json::parse(processes.out);
    // "total" counts the process rows read from the fixture, four in all.
    EXPECT_EQ(json["total"], 4);
    EXPECT_EQ(json["cpu_count"], 2);
    bool found = false;
    for (const auto& row : json["processes"]) {
        // The row is found by its whole name, parentheses and spaces included; this holds only if
        // the name is kept intact when read.
        if (row["name"] == "my (app) x") {
            found = true;
            EXPECT_EQ(row["pid"], 42);
            // Memory is a page count times the page size from the options: 2560 pages × 4096 bytes
            // = 10 485 760 bytes.
            EXPECT_EQ(row["memory_bytes"], 2560.0 * 4096);
            // The tree's uptime is the same in both samples, so no time passes between them and no
            // share can be computed; the field is null rather than zero.
            EXPECT_TRUE(row["cpu_percent"].is_null());
        }
    }
    EXPECT_TRUE(found) << processes.out;
}

}  // namespace
}  // namespace tovrin
#endif
