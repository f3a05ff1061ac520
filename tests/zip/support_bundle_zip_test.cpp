// The bundle as the user sends it: the real zip read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bundle/support_bundle.h"
#include "helpers/temp_dir.h"
#include "zip/zip_archive.h"

namespace tovrin {
namespace {

// Builds a bundle from a settings file and a log full of addresses plus two reports, writes it
// through the real zip maker, and reads it back.
TEST(SupportBundleZip, HoldsEveryFileAndNoAddressOfTheSettings) {
    testing::TempDir dir;
    const auto config = dir / "config.json";
    testing::write_file(config, R"({
  "emails": ["alice@example.fr", "bob.martin@mail.example.com", "zoé@exemple.fr"],
  "last_disabled_adapters": ["Ethernet 2"],
  "language": "en",
  "theme": "light",
  "public_location_cache": {"note": "written by alice@example.fr", "carol@x.org": 1, "city": "Lyon"}
})");
    testing::write_file(dir / "tovrin.log", "2026-12-15T10:00:00Z INFO emails: saved alice@example.fr\n");
    const std::vector<ArchiveFile> reports = {{"report.txt", "User mail: bob.martin@mail.example.com\n"},
                                              {"checks.json", R"({"ok": true})"}};

    const auto files = support_bundle_files(reports, config);
    const auto target = dir / "bundle.zip";
    // A fixed archive time makes the maker's output independent of the clock; the returned error
    // is empty on success.
    const auto error = write_support_bundle(
        target, files, [](const std::vector<ArchiveFile>& f) { return zip::make_archive(f, {2026, 12, 15, 10, 0, 0}); },
        {});
    ASSERT_FALSE(error) << *error;

    const auto back = zip::read_archive(testing::read_file(target));
    ASSERT_TRUE(back.ok()) << back.error;
    std::vector<std::string> names;
    for (const auto& entry : back.entries) {
        names.push_back(entry.name);
        // Every entry is searched for every address, including one used only as a JSON key and one
        // with an accented letter.
        for (const std::string& address : std::vector<std::string>{"alice@example.fr", "bob.martin@mail.example.com",
                                                                   "zoé@exemple.fr",
                                          "carol@x.org"})
            EXPECT_EQ(entry.contents.find(address), std::string::npos) << address << " in " << entry.name;
    }
    EXPECT_EQ(names, support_bundle_names());

    // The settings are the last entry; their address list becomes a count, 3 here, other keys keep
    // their values, and a key that is an address is dropped.
    const auto settings = nlohmann::json::parse(back.entries.back().contents);
    EXPECT_EQ(settings["emails"], nlohmann::json({{"count", 3}}));
    EXPECT_EQ(settings["theme"], "light");
    EXPECT_EQ(settings["last_disabled_adapters"], nlohmann::json::array({"Ethernet 2"}));
    EXPECT_EQ(settings["public_location_cache"]["city"], "Lyon");
    EXPECT_FALSE(settings["public_location_cache"].contains("carol@x.org"));
    // Entry 0 holds report.txt with its address replaced, and entry 11 holds checks.json
    // unchanged.
    EXPECT_EQ(back.entries[0].contents, "User mail: (address removed)\n");
    EXPECT_EQ(back.entries[11].contents, R"({"ok": true})");
}

}  // namespace
}  // namespace tovrin
