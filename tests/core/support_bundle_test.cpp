/*
 * Tests for the support bundle: the fixed list of entry names and their order, how given reports,
 * the log and the settings fill that list, how settings are made free of addresses, how the zip
 * file name and its folder are chosen, and how a write either fully replaces the target or leaves
 * the old file alone. The archive and the file replace are passed in as functions, so each test
 * can make one of them succeed or fail.
 */
#include "core/bundle/support_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

// Stands for the zip: the names and contents laid end to end.
ArchiveResult joined(const std::vector<ArchiveFile>& files) {
    // The error part stays empty, so write_support_bundle treats the archive as built and goes on
    // to write its bytes.
    ArchiveResult out;
    // For example {"a.txt", "new"} gives "[a.txt]new", which lets the last test check the target's
    // exact contents.
    for (const auto& f : files) out.bytes += "[" + f.name + "]" + f.contents;
    return out;
}

TEST(SupportBundle, ListsTheReportsThenTheProgramsFiles) {
    EXPECT_EQ(support_bundle_names(),
              (std::vector<std::string>{"report.txt", "report.json", "processes.txt", "processes.json", "startup.txt",
                                        "startup.json", "network.txt", "network.json", "temperatures.txt",
                                        "temperatures.json", "checks.txt", "checks.json", "tovrin.log",
                                        "settings.json"}));
    testing::TempDir dir;
    // No settings file and no log yet; one report given, in a different place, one unknown.
    const auto files = support_bundle_files({{"network.json", "[]"}, {"other.txt", "ignored"}}, dir / "config.json");
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    EXPECT_EQ(names, support_bundle_names());
    // Index 7 is "network.json" in the list above: report, processes, startup, then network, each
    // with .txt before .json.
    EXPECT_EQ(files[7].contents, "[]");
    EXPECT_NE(files[0].contents.find("Not gathered"), std::string::npos);
    EXPECT_NE(files[12].contents.find("No log file"), std::string::npos);
    EXPECT_NE(files[13].contents.find("No settings file"), std::string::npos);
}

TEST(SupportBundle, BrokenSettingsGiveALineNeverTheirText) {
    // Two hundred levels of brackets around a quoted address must still give the one-line message
    // and never the address.
    const std::string deep = std::string(200, '[') + "\"x@y.fr\"" + std::string(200, ']');
    // The cases are a cut-off object, text that is not JSON, a valid top-level array that is not
    // an object, the deep nesting, and an empty string.
    for (const std::string& text : {std::string(R"({"emails": ["x@y.fr"], )"), std::string("not json x@y.fr"),
                                   std::string(R"(["x@y.fr"])"), deep, std::string()}) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string out = bundle_settings_text(text);
        EXPECT_NE(out.find("could not be read"), std::string::npos);
        EXPECT_EQ(out.find("x@y.fr"), std::string::npos);
        // The first newline being the last character means the output holds exactly one line,
        // ended by a newline.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
    }
}

TEST(SupportBundle, SettingsCountTheAddressesAndDropAnyOtherAt) {
    const std::string out = bundle_settings_text(
        R"({"emails": ["a@b.fr", "c@d.fr"], "theme": "dark", "extra": [{"who": "e@f.fr"}, 3], "g@h.fr": true})");
    const auto data = nlohmann::json::parse(out);
    EXPECT_EQ(data["emails"], nlohmann::json({{"count", 2}}));
    EXPECT_EQ(data["theme"], "dark");
    EXPECT_EQ(data["extra"], nlohmann::json::parse(R"j([{"who": "(address removed)"}, 3])j"));
    EXPECT_EQ(out.find('@'), std::string::npos);
    // Not a list: counted as none, its text gone all the same.
    EXPECT_EQ(nlohmann::json::parse(bundle_settings_text(R"({"emails": "a@b.fr"})"))["emails"],
              nlohmann::json({{"count", 0}}));
}

TEST(SupportBundle, FileNameKeepsSafeLettersOfTheComputer) {
    const LocalTime now{2026, 3, 7, 9, 5, 2};
    // The date parts are laid out as YYYYMMDD-HHMMSS. The hyphen in the name survives.
    EXPECT_EQ(support_bundle_file_name("BUREAU-01", now), "tovrin-support-BUREAU-01-20260307-090502.zip");
    // Dots, slashes, the space and the accented letter are all removed, which leaves "pcx".
    EXPECT_EQ(support_bundle_file_name("../pc é/x", now), "tovrin-support-pcx-20260307-090502.zip");
    EXPECT_EQ(support_bundle_file_name("", now), "tovrin-support-PC-20260307-090502.zip");
    // A long name is cut to its first 40 characters.
    EXPECT_EQ(support_bundle_file_name(std::string(100, 'a'), now),
              "tovrin-support-" + std::string(40, 'a') + "-20260307-090502.zip");
    EXPECT_EQ(support_bundle_folder("/home/u", true), std::filesystem::path("/home/u") / "Desktop");
    EXPECT_EQ(support_bundle_folder("/home/u", false), std::filesystem::path("/home/u"));
}

TEST(SupportBundle, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    testing::TempDir dir;
    const auto target = dir / "bundle.zip";
    testing::write_file(target, "old bundle");
    const std::vector<ArchiveFile> files = {{"a.txt", "new"}};

    // The replacer refuses, so its reason is returned and the existing bundle stays as it was.
    const auto refused = write_support_bundle(target, files, joined,
                                              [](const std::filesystem::path&, const std::filesystem::path&) {
                                                  return std::optional<std::string>("disk full");
                                              });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "disk full");
    EXPECT_EQ(testing::read_file(target), "old bundle");
    // An archive that reports an error stops the write before anything is replaced, and the
    // replacer is never reached.
    const auto unzipped = write_support_bundle(
        target, files, [](const std::vector<ArchiveFile>&) { return ArchiveResult{{}, "no memory"}; }, {});
    ASSERT_TRUE(unzipped);
    EXPECT_EQ(*unzipped, "no memory");
    EXPECT_EQ(testing::read_file(target), "old bundle");
    int left = 0;
    // Counts every entry other than the target, so any temporary file left by the two failures
    // would show here.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left += entry.path() != target;
    EXPECT_EQ(left, 0) << "no temporary file stays behind";

    // With an empty replacer the write goes through, and success is an empty optional.
    EXPECT_FALSE(write_support_bundle(target, files, joined, {}));
    EXPECT_EQ(testing::read_file(target), "[a.txt]new");
}

}  // namespace
}  // namespace tovrin
