// The bundle verb: every report and the program's files in one readable .zip, addresses left out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "core/bundle/support_bundle.h"
#include "helpers/temp_dir.h"
#include "zip/zip_archive.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using testing::run_cli_on;

class CliBundle : public ::testing::Test {
protected:
    CliBundle() {
        ports.host = Host::linux;
        ports.dirs.base_dir = home.path();
        ports.settings.config_path = home.path() / "config.json";
        ports.home = home.path();
        ports.local_now = [] { return LocalTime{2026, 3, 4, 5, 6, 7}; };
        ports.uptime_ms = [] { return std::uint64_t{60'000}; };
        SystemInfo record;
        record.computer = "poste 12";
        record.user = "lea@example.org";  // an address where the settings list it too
        ports.system_info = std::make_shared<testing::StaticSystemInfo>(record);
        ports.process_interval = std::chrono::milliseconds(0);
        ports.temperatures = [this] {
            ++sensor_reads;
            return std::vector<TemperatureReading>{{"CPU", "Package", "51 °C"}};
        };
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
    EXPECT_EQ(run.out, target.string() + "\n");
    const auto archive = zip::read_archive(testing::read_file(target));
    ASSERT_TRUE(archive.ok()) << archive.error;
    std::vector<std::string> names;
    for (const auto& entry : archive.entries) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.contents.find("@example."), std::string::npos) << entry.name << ": " << entry.contents;
        if (entry.name.ends_with(".json") && entry.name != "settings.json") {
            nlohmann::json json = nlohmann::json::parse(entry.contents);  // whole objects, not cut
            EXPECT_EQ(json["schema"], 1) << entry.name;
        }
        if (entry.name == "settings.json") {
            nlohmann::json settings = nlohmann::json::parse(entry.contents);
            EXPECT_EQ(settings["emails"]["count"], 2) << entry.contents;
        }
        if (entry.name == "temperatures.txt") EXPECT_NE(entry.contents.find("51"), std::string::npos);
        if (entry.name == "checks.txt") EXPECT_NE(entry.contents.find("concern Windows"), std::string::npos);
    }
    EXPECT_EQ(names, support_bundle_names());
    // The report and the temperatures share one reading of the sensors.
    EXPECT_LE(sensor_reads, 1);
}

TEST_F(CliBundle, GoesToTheDesktopByDefaultAndAFailedWriteIsStatusOne) {
    fs::create_directories(home.path() / "Desktop");
    const auto run = run_cli_on({"bundle"}, ports);
    ASSERT_EQ(run.status, cli::EXIT_OK) << run.err;
    EXPECT_EQ(run.out, (home.path() / "Desktop" / "tovrin-support-poste12-20260304-050607.zip").string() + "\n");
    EXPECT_TRUE(fs::exists(home.path() / "Desktop" / "tovrin-support-poste12-20260304-050607.zip"));

    const auto failed = run_cli_on({"bundle", "-o", (home.path() / "missing" / "b.zip").string()}, ports);
    EXPECT_EQ(failed.status, cli::EXIT_UNREADABLE);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("could not be written"), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace tovrin
