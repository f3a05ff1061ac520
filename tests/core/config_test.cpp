#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <thread>

#include "core/app/config.h"

namespace fs = std::filesystem;
using tovrin::ConfigData;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tovrin_config_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        paths = {root / "base" / "config.json", root / "src" / "config.json"};
    }
    void TearDown() override { fs::remove_all(root); }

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

    fs::path root;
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
    tovrin::ConfigStore store(paths);
    constexpr int ROUNDS = 200;
    auto writer = [&](const std::string& field) {
        for (int i = 0; i < ROUNDS; ++i) {
            auto error = store.update_and_save([&](ConfigData& d) {
                d[field == "emails" ? "emails" : "last_disabled_adapters"].push_back(field + std::to_string(i));
            });
            ASSERT_FALSE(error.has_value()) << *error;
        }
    };
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // An open refused while the file is being replaced (Windows) is not a torn file.
            std::ifstream in(paths.config_path, std::ios::binary);
            if (!in) continue;
            std::ostringstream ss;
            ss << in.rdbuf();
            in.close();
            if (ConfigData::parse(ss.str(), nullptr, false).is_discarded()) ++torn;
            // Windows refuses to replace a file while it is open; leave the writers a gap.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::thread a(writer, "emails");
    std::thread b(writer, "adapters");
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    ConfigData final = tovrin::load_config(paths);
    EXPECT_EQ(final["emails"].size(), static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(final["last_disabled_adapters"].size(), static_cast<std::size_t>(ROUNDS));
}
