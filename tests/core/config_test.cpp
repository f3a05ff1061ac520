#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/app/config.h"
#include "helpers/concurrent_saves.h"
#include "helpers/temp_dir.h"

namespace fs = std::filesystem;
using tovrin::ConfigData;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "src");
        paths = {root / "base" / "config.json", root / "src" / "config.json"};
    }

    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    tovrin::testing::TempDir scratch;
    const fs::path root = scratch.path();
    tovrin::ConfigPaths paths;
};

const char* DEFAULT_FILE =
    "{\n"
    "  \"emails\": [],\n"
    "  \"last_disabled_adapters\": [],\n"
    "  \"language\": \"fr\",\n"
    "  \"theme\": \"dark\"\n"
    "}";

}  // namespace

TEST_F(ConfigTest, MissingFileGivesDefaultsAndWritesNothing) {
    ConfigData data = tovrin::load_config(paths);
    EXPECT_EQ(tovrin::dump_config(data), DEFAULT_FILE);
    EXPECT_FALSE(fs::exists(paths.config_path));
}

TEST_F(ConfigTest, UnreadableFilesGiveDefaults) {
    // Not JSON, a JSON value that is not an object, invalid UTF-8 inside a text, empty.
    for (const std::string& bad : {std::string("not json {"), std::string("[1, 2]"),
                                  std::string("{\"language\": \"\xff\xfe\"}"), std::string()}) {
        write(paths.config_path, bad);
        EXPECT_EQ(tovrin::dump_config(tovrin::load_config(paths)), DEFAULT_FILE) << bad;
    }
}

TEST_F(ConfigTest, KnownKeysKeepFixedOrderAndUnknownKeysAreDropped) {
    write(paths.config_path,
          R"({"zzz": 1, "public_location_cache": {"ip": "1.2.3.4", "timestamp": 1700000000.25, "result": {"city": "Lyon"}},
              "theme": "light", "language": "en", "emails": ["élodie@exemple.fr"]})");
    ConfigData data = tovrin::load_config(paths);
    ASSERT_FALSE(tovrin::save_config(paths, data).has_value());
    EXPECT_EQ(read(paths.config_path),
              "{\n"
              "  \"emails\": [\n"
              "    \"élodie@exemple.fr\"\n"
              "  ],\n"
              "  \"last_disabled_adapters\": [],\n"
              "  \"language\": \"en\",\n"
              "  \"theme\": \"light\",\n"
              "  \"public_location_cache\": {\n"
              "    \"ip\": \"1.2.3.4\",\n"
              "    \"timestamp\": 1700000000.25,\n"
              "    \"result\": {\n"
              "      \"city\": \"Lyon\"\n"
              "    }\n"
              "  }\n"
              "}");
}

TEST_F(ConfigTest, EarlierLocationIsReadButNeverWritten) {
    const std::string earlier = R"({"language": "en"})";
    write(paths.earlier_path, earlier);
    ConfigData data = tovrin::load_config(paths);
    EXPECT_EQ(data["language"], "en");
    data["theme"] = "light";
    ASSERT_FALSE(tovrin::save_config(paths, data).has_value());
    EXPECT_EQ(read(paths.earlier_path), earlier);
    EXPECT_EQ(tovrin::load_config(paths)["theme"], "light");

    // Once the main file exists, the earlier one no longer counts.
    write(paths.earlier_path, R"({"language": "fr", "theme": "dark"})");
    EXPECT_EQ(tovrin::load_config(paths)["language"], "en");
}

TEST_F(ConfigTest, SaveCreatesMissingFoldersAndReplacesTheWholeFile) {
    paths.config_path = root / "a" / "b" / "config.json";
    write(paths.config_path.parent_path() / "unrelated", "x");
    write(paths.config_path, "garbage that is longer than the new content ........................"
                             "..............................................................");
    ConfigData data = tovrin::load_config(paths);
    ASSERT_FALSE(tovrin::save_config(paths, data).has_value());
    EXPECT_EQ(read(paths.config_path), DEFAULT_FILE);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(paths.config_path.parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST_F(ConfigTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    write(paths.config_path, R"({"language": "en"})");
    // A folder where the temporary file would be renamed cannot be replaced by a file.
    tovrin::ConfigPaths blocked{root / "base" / "dir_in_the_way", paths.earlier_path};
    fs::create_directories(blocked.config_path / "child");
    auto error = tovrin::save_config(blocked, tovrin::load_config(paths));
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(fs::is_directory(blocked.config_path));
    EXPECT_EQ(read(paths.config_path), R"({"language": "en"})");
    for (const auto& e : fs::directory_iterator(root / "base")) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(ConfigTest, ConcurrentSavesNeverLeaveAHalfWrittenFile) {
    // Reads and replacements take turns, so the test holds where an open file cannot be
    // replaced (Windows); waiting for such readers is the Windows backend's part, tested
    // there. Writing the temporary file takes no turn: a save writing in place shows torn.
    std::mutex file_turn;
    std::atomic<int> replacements{0};
    tovrin::ConfigStore store(paths, [&](const fs::path& temp, const fs::path& target) {
        std::lock_guard lock(file_turn);
        ++replacements;
        return tovrin::rename_replace_file(temp, target);
    });
    constexpr int ROUNDS = 200;
    const auto run = tovrin::testing::run_concurrent_saves(
        store, ROUNDS, 1, [&](const fs::path& p) -> std::optional<std::string> {
            std::optional<std::string> text;
            {
                std::lock_guard lock(file_turn);
                std::ifstream in(p, std::ios::binary);
                if (in) {
                    std::ostringstream ss;
                    ss << in.rdbuf();
                    text = ss.str();
                }
            }
            // The writers' turn.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return text;
        });
    EXPECT_THAT(run.save_errors, ::testing::IsEmpty());
    EXPECT_GT(run.reads, 0);
    EXPECT_EQ(run.torn_reads, 0);
    EXPECT_EQ(run.emails, static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(run.adapters, static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(replacements.load(), 2 * ROUNDS + 1);  // with the first save, before the readers
}

TEST_F(ConfigTest, ReplaceFailureIsReportedWithTheReasonAndLeavesNoTemporaryFile) {
    write(paths.config_path, R"({"language": "en"})");
    fs::path handed_temp;
    tovrin::ConfigStore store(paths, [&](const fs::path& temp, const fs::path&) -> std::optional<std::string> {
        handed_temp = temp;
        return "held by another program";
    });
    const auto error = store.update_and_save([](ConfigData& d) { d["language"] = "fr"; });
    ASSERT_TRUE(error.has_value());
    const auto target = paths.config_path.u8string();
    EXPECT_EQ(*error, "cannot replace " + std::string(target.begin(), target.end()) + ": held by another program");
    EXPECT_EQ(handed_temp.parent_path(), paths.config_path.parent_path());
    EXPECT_FALSE(fs::exists(handed_temp));
    EXPECT_EQ(read(paths.config_path), R"({"language": "en"})");
}
