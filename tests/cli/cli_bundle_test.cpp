// The bundle verb: every report and the program's files in one readable .zip, addresses left out.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "core/bundle/support_bundle.h"
#include "core/tools/network_devices.h"
#include "fakes/scripted_ip_config.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"
#include "zip/zip_archive.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using testing::run_cli_on;

// Every test runs on a Linux host inside a temporary home, with a fixed clock and uptime, a system
// record carrying an address, a counting temperature source and a settings file listing two
// addresses.
class CliBundle : public ::testing::Test {
protected:
    CliBundle() {
        ports.host = Host::linux;
        ports.dirs.base_dir = home.path();
        ports.settings.config_path = home.path() / "config.json";
        ports.home = home.path();
        // This fixed time appears as the date and time in the default bundle name in the last
        // test.
        ports.local_now = [] { return LocalTime{2026, 3, 4, 5, 6, 7}; };
        ports.uptime_ms = [] { return std::uint64_t{60'000}; };
        SystemInfo record;
        record.computer = "poste 12";
        // The user field holds one of the addresses the settings also list, so both sources must
        // be scrubbed.
        record.user = "lea@example.org";  // an address where the settings list it too
        ports.system_info = std::make_shared<testing::StaticSystemInfo>(record);
        // A zero interval lets process sampling run without waiting.
        ports.process_interval = std::chrono::milliseconds(0);
        // The counter lets a test check how many times the sensors were read.
        ports.temperatures = [this] {
            ++sensor_reads;
            return std::vector<TemperatureReading>{{"CPU", "Package", "51 °C"}};
        };
        // The settings file is written before each test; its emails array is what settings.json
        // must reduce to a count.
        std::ofstream(ports.settings.config_path)
            << R"({"language": "en", "emails": ["lea@example.org", "paul@example.net"]})";
    }
    testing::TempDir home;
    cli::CliPorts ports;
    int sensor_reads = 0;
};

TEST_F(CliBundle, WritesEveryReportAndTheProgramsFilesWithoutAnAddress) {
    const fs::path target = home.path() / "out.zip";
    const auto run = run_cli_on({"bundle", "-o", target.string()}, ports);
    ASSERT_EQ(run.status, cli::EXIT_OK) << run.err;
    // Standard output is only the written path and a newline.
    EXPECT_EQ(run.out, target.string() + "\n");
    const auto archive = zip::read_archive(testing::read_file(target));
    ASSERT_TRUE(archive.ok()) << archive.error;
    std::vector<std::string> names;
    for (const auto& entry : archive.entries) {
        names.push_back(entry.name);
        // No entry may contain "@example.", covering both the system record and the settings.
        EXPECT_EQ(entry.contents.find("@example."), std::string::npos) << entry.name << ": " << entry.contents;
        // Every JSON entry other than settings.json must parse whole and carry schema 1.
        if (entry.name.ends_with(".json") && entry.name != "settings.json") {
            nlohmann::json json = nlohmann::json::parse(entry.contents);  // whole objects, not cut
            EXPECT_EQ(json["schema"], 1) << entry.name;
        }
        if (entry.name == "settings.json") {
            nlohmann::json settings = nlohmann::json::parse(entry.contents);
            // The two addresses are replaced by their count, 2.
            EXPECT_EQ(settings["emails"]["count"], 2) << entry.contents;
        }
        if (entry.name == "temperatures.txt") {
            EXPECT_NE(entry.contents.find("51"), std::string::npos);
        }
        if (entry.name == "checks.txt") {
            EXPECT_NE(entry.contents.find("concern Windows"), std::string::npos);
        }
    }
    // The names must equal support_bundle_names in order, so a missing, extra or moved entry
    // fails.
    EXPECT_EQ(names, support_bundle_names());
    // The report and the temperatures share one reading of the sensors.
    EXPECT_LE(sensor_reads, 1);
}

// Text and JSON come from one reading: the process samples are taken once (one pause between
// them), the adapters and the neighbours asked once, a failure told in both files.
TEST_F(CliBundle, EachVerbReadsOnceForItsTextAndItsJson) {
    // The fake hands out its queued listings one per read.
    auto processes = std::make_shared<testing::SequencedProcessSource>();
    ProcessListing before;
    before.cpu_count = 2;
    before.wall_seconds = 10;
    before.entries = {{"busy", 100, 50e6, 4.0, 1, ""}};
    ProcessListing after = before;
    after.wall_seconds = 11;
    // CPU time grows from 4.0 to 5.0 seconds over one wall second on two processors: 1 / (1 * 2)
    // gives 50 percent.
    after.entries[0].cpu_seconds = 5.0;  // half of two processors
    ProcessListing other = after;
    other.entries[0].name = "read-again";
    // Four listings are queued; two left afterwards shows a single before-and-after pair was taken
    // for both files.
    processes->listings_left = {before, after, other, other};
    ports.processes = processes;
    ports.process_interval = std::chrono::milliseconds(1000);
    int pauses = 0;
    // The pause is counted instead of slept, so the 1000 ms interval costs no time.
    ports.sleep = [&pauses](std::chrono::milliseconds) { ++pauses; };
    auto ip = std::make_shared<testing::ScriptedIpConfig>();
    // The IP configuration fails, and its message must show in both network files.
    ip->fail("no adapter could be read");
    ports.ip_config = ip;
    auto runner = std::make_shared<testing::ScriptedRunner>();
    // The scripted neighbour command answers with one entry, whose address must show in both
    // network files.
    runner->on(extra_tools::neighbour_argv(Host::linux),
               testing::exited(0, R"([{"dst":"192.0.2.1","dev":"eth0","lladdr":"02:00:00:00:00:05","state":["REACHABLE"]}])"));
    ports.runner = runner;
    // This path is never created in the test.
    ports.kernel_neighbour_table = home.path() / "no-arp";

    const fs::path target = home.path() / "once.zip";
    ASSERT_EQ(run_cli_on({"bundle", "-o", target.string()}, ports).status, cli::EXIT_OK);
    EXPECT_EQ(processes->listings_left.size(), 2u);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(ip->reads, 1);
    int neighbour_runs = 0;
    // Each bool comparison adds 0 or 1.
    for (const auto& call : runner->calls()) neighbour_runs += call.argv == extra_tools::neighbour_argv(Host::linux);
    EXPECT_EQ(neighbour_runs, 1);

    std::map<std::string, std::string> files;
    for (auto& entry : zip::read_archive(testing::read_file(target)).entries) files[entry.name] = entry.contents;
    EXPECT_NE(files["processes.txt"].find("busy"), std::string::npos) << files["processes.txt"];
    // "50.0" is the CPU percent traced above, as the text file prints it.
    EXPECT_NE(files["processes.txt"].find("50.0"), std::string::npos) << files["processes.txt"];
    const auto listed = nlohmann::json::parse(files["processes.json"]);
    ASSERT_EQ(listed["processes"].size(), 1u) << files["processes.json"];
    EXPECT_EQ(listed["processes"][0]["name"], "busy");
    EXPECT_EQ(listed["processes"][0]["cpu_percent"], 50.0);
    for (const char* name : {"network.txt", "network.json"}) {
        EXPECT_NE(files[name].find("no adapter could be read"), std::string::npos) << name << ": " << files[name];
        EXPECT_NE(files[name].find("192.0.2.1"), std::string::npos) << name << ": " << files[name];
    }
}

// With no -o the bundle goes to Desktop under home, named from the computer name without its
// space, "poste12", and the fixed time as date-time digits.
TEST_F(CliBundle, GoesToTheDesktopByDefaultAndAFailedWriteIsStatusOne) {
    fs::create_directories(home.path() / "Desktop");
    const auto run = run_cli_on({"bundle"}, ports);
    ASSERT_EQ(run.status, cli::EXIT_OK) << run.err;
    EXPECT_EQ(run.out, (home.path() / "Desktop" / "tovrin-support-poste12-20260304-050607.zip").string() + "\n");
    EXPECT_TRUE(fs::exists(home.path() / "Desktop" / "tovrin-support-poste12-20260304-050607.zip"));

    // The target's parent folder does not exist, so the write fails with EXIT_UNREADABLE and
    // nothing on standard output.
    const auto failed = run_cli_on({"bundle", "-o", (home.path() / "missing" / "b.zip").string()}, ports);
    EXPECT_EQ(failed.status, cli::EXIT_UNREADABLE);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("could not be written"), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace tovrin
