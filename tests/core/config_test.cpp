/*
 * Checks how settings are loaded, written and kept intact on disk. load_config falls back to
 * defaults for missing, unreadable or too deeply nested files, and to an earlier location when the
 * main file is missing; dump_config writes known keys in a fixed order. save_config and
 * ConfigStore write a temporary file in the target's folder, and a replace step moves it over the
 * target, so a failed or concurrent save leaves either the old or the new file whole. ConfigStore
 * also keeps a copy of an unreadable file as config.json.bad on its first save and clears stale
 * temporary files when opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/settings/config.h"
#include "helpers/concurrent_saves.h"
#include "helpers/temp_dir.h"

namespace fs = std::filesystem;
using tovrin::ConfigData;

namespace {

// Each test gets a fresh scratch folder; only src is created, so the base folder holding
// config_path is missing until something writes there.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "src");
        // The main file lives under base and the earlier location under src.
        paths = {root / "base" / "config.json", root / "src" / "config.json"};
    }

    // Creates parent folders and writes the bytes unchanged, so tests can store invalid encodings.
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Returns an empty string when the file cannot be opened.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Declared before root so the folder exists when root is initialised from it.
    tovrin::testing::TempDir scratch;
    const fs::path root = scratch.path();
    tovrin::ConfigPaths paths;
};

// Exact dump of the defaults: two-space indent, keys in fixed order, no final newline.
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
    // Loading alone never creates the file.
    EXPECT_FALSE(fs::exists(paths.config_path));
}

TEST_F(ConfigTest, UnreadableFilesGiveDefaults) {
    // Not JSON, a JSON value that is not an object, invalid UTF-8 inside a text, empty.
    for (const std::string& bad : {std::string("not json {"), std::string("[1, 2]"),
                                  std::string("{\"language\": \"\xff\xfe\"}"), std::string()}) {
        // Each bad text replaces the file before loading; the message shows which one failed.
        write(paths.config_path, bad);
        EXPECT_EQ(tovrin::dump_config(tovrin::load_config(paths)), DEFAULT_FILE) << bad;
    }
}

TEST_F(ConfigTest, KnownKeysKeepFixedOrderAndUnknownKeysAreDropped) {
    // An unknown key, a nested cache object and a non-ASCII address test ordering, dropping and
    // UTF-8 passthrough.
    write(paths.config_path,
          R"({"zzz": 1, "public_location_cache": {"ip": "1.2.3.4", "timestamp": 1700000000.25, "result": {"city": "Lyon"}},
              "theme": "light", "language": "en", "emails": ["élodie@exemple.fr"]})");
    ConfigData data = tovrin::load_config(paths);
    ASSERT_FALSE(tovrin::save_config(paths, data).has_value());
    // Known keys come out in default order whatever the input order, with the cache last and only
    // when present. Nested objects keep their own key order, zzz is gone and the address stays raw
    // UTF-8.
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
    // Only the earlier location exists, so its language is loaded from there.
    write(paths.earlier_path, earlier);
    ConfigData data = tovrin::load_config(paths);
    EXPECT_EQ(data["language"], "en");
    data["theme"] = "light";
    ASSERT_FALSE(tovrin::save_config(paths, data).has_value());
    // The save went to the main path; the earlier file is byte for byte unchanged.
    EXPECT_EQ(read(paths.earlier_path), earlier);
    EXPECT_EQ(tovrin::load_config(paths)["theme"], "light");

    // Once the main file exists, the earlier one no longer counts.
    write(paths.earlier_path, R"({"language": "fr", "theme": "dark"})");
    EXPECT_EQ(tovrin::load_config(paths)["language"], "en");
}

TEST_F(ConfigTest, SaveCreatesMissingFoldersAndReplacesTheWholeFile) {
    // Two levels of missing folders below base.
    paths.config_path = root / "a" / "b" / "config.json";
    write(paths.config_path.parent_path() / "unrelated", "x");
    // Longer than the defaults, so a save that wrote in place without truncating would leave a
    // tail.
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
    // config.json plus the unrelated file.
    EXPECT_EQ(files, 2);
}

TEST_F(ConfigTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    write(paths.config_path, R"({"language": "en"})");
    // A folder where the temporary file would be renamed cannot be replaced by a file.
    tovrin::ConfigPaths blocked{root / "base" / "dir_in_the_way", paths.earlier_path};
    fs::create_directories(blocked.config_path / "child");
    auto error = tovrin::save_config(blocked, tovrin::load_config(paths));
    // The failure comes back as a non-empty message rather than an exception.
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(fs::is_directory(blocked.config_path));
    // The real config file is untouched by the blocked save.
    EXPECT_EQ(read(paths.config_path), R"({"language": "en"})");
    // No temporary file is left in base after the failure.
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
    // The store's replace step is swapped for one that takes the turn and counts each replacement
    // before the plain rename.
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
    // Every round's address and adapter are present at the end.
    EXPECT_EQ(run.emails, static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(run.adapters, static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(replacements.load(), 2 * ROUNDS + 1);  // with the first save, before the readers
}

TEST_F(ConfigTest, ReplaceFailureIsReportedWithTheReasonAndLeavesNoTemporaryFile) {
    write(paths.config_path, R"({"language": "en"})");
    fs::path handed_temp;
    // The replace step fails with a reason and never touches either file.
    tovrin::ConfigStore store(paths, [&](const fs::path& temp, const fs::path&) -> std::optional<std::string> {
        handed_temp = temp;
        return "held by another program";
    });
    const auto error = store.update_and_save([](ConfigData& d) { d["language"] = "fr"; });
    ASSERT_TRUE(error.has_value());
    // u8string holds the path as UTF-8; its char8_t elements are copied into a std::string to
    // compare with the message.
    const auto target = paths.config_path.u8string();
    EXPECT_EQ(*error, "cannot replace " + std::string(target.begin(), target.end()) + ": held by another program");
    // The temporary file is placed beside the target, in the same folder.
    EXPECT_EQ(handed_temp.parent_path(), paths.config_path.parent_path());
    // The store removes the temporary file after the failed replace.
    EXPECT_FALSE(fs::exists(handed_temp));
    EXPECT_EQ(read(paths.config_path), R"({"language": "en"})");
}

namespace {

// {"language":"en","public_location_cache": followed by depth-1 nested arrays }: the top
// object counts as the first level.
std::string nested_file(int depth) {
    // Depth 3, for example, gives ...:[[]]}, the object plus two arrays.
    return R"({"language":"en","public_location_cache":)" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Sorted because directory order is unspecified, which lets ElementsAre compare exactly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(ConfigTest, NestingPastTheLimitIsUnreadableAndNeverBuilt) {
    // Deep enough to overflow any stack if a value were built, copied or written from it.
    write(paths.config_path, nested_file(100000));
    tovrin::ConfigStore store(paths);
    // The store's first load already refuses the file and holds the defaults.
    EXPECT_EQ(tovrin::dump_config(store.snapshot()), DEFAULT_FILE);

    // 65 levels is one past the limit and reads as unreadable; 64 is accepted with its nested
    // arrays kept.
    write(paths.config_path, nested_file(65));
    EXPECT_EQ(tovrin::dump_config(tovrin::load_config(paths)), DEFAULT_FILE);

    write(paths.config_path, nested_file(64));
    const ConfigData accepted = tovrin::load_config(paths);
    EXPECT_EQ(accepted["language"], "en");
    EXPECT_TRUE(accepted["public_location_cache"].is_array());
}

TEST_F(ConfigTest, ADeepFileIsNotWrittenBack) {
    const std::string deep = nested_file(10000);
    write(paths.config_path, deep);
    tovrin::ConfigStore store(paths);
    // The deep file loads as defaults, so the save writes the defaults plus the edit, far shorter
    // than the deep text.
    ASSERT_EQ(store.update_and_save([](ConfigData& d) { d["theme"] = "light"; }), std::nullopt);
    const std::string saved = read(paths.config_path);
    EXPECT_LT(saved.size(), 200u);
    EXPECT_EQ(tovrin::load_config(paths)["theme"], "light");
    EXPECT_EQ(tovrin::load_config(paths)["language"], "fr");  // the deep file's value is not kept

    // Nor can an edit put a value too deep to read back into the file.
    ConfigData too_deep = ConfigData::array();
    // Seventy wraps around the first array give 71 levels, and d adds one more, past the 64-level
    // limit.
    for (int i = 0; i < 70; ++i) too_deep = ConfigData::array({too_deep});
    const auto error = store.update_and_save([&](ConfigData& d) { d["public_location_cache"] = too_deep; });
    EXPECT_TRUE(error.has_value());
    // The store keeps the failure's message until a later save succeeds.
    EXPECT_EQ(store.last_save_error(), error.value_or(""));
    // The refused save leaves the previous file as it was.
    EXPECT_EQ(read(paths.config_path), saved);
    // The next good save clears it.
    ASSERT_EQ(store.update_and_save([](ConfigData& d) { d["public_location_cache"] = ConfigData::object(); }),
              std::nullopt);
    EXPECT_EQ(store.last_save_error(), "");
}

TEST_F(ConfigTest, AnUnreadableFileIsKeptAsBadBeforeTheFirstSave) {
    // One Latin-1 byte, UTF-16 from an editor, a file cut short.
    const std::string utf16("\xff\xfe{\0\"\0l\0a\0n\0g\0\"\0:\0\"\0e\0n\0\"\0}\0", 28);
    for (const std::string& bad : {std::string("{\"emails\": [\"andr\xe9@example.org\"]}"), utf16,
                                   std::string("{\"emails\": [\"a@example.org\", \"b@exa")}) {
        write(paths.config_path, bad);
        tovrin::ConfigStore store(paths);
        EXPECT_EQ(tovrin::dump_config(store.snapshot()), DEFAULT_FILE);
        ASSERT_EQ(store.update_and_save([](ConfigData& d) { d["theme"] = "light"; }), std::nullopt);
        // The copy sits beside config.json with .bad appended and holds the original bytes.
        const fs::path kept = paths.config_path.parent_path() / "config.json.bad";
        EXPECT_EQ(read(kept), bad);
        // The second save leaves the kept copy alone.
        write(kept, "moved by the user");
        ASSERT_EQ(store.update_and_save([](ConfigData& d) { d["theme"] = "dark"; }), std::nullopt);
        EXPECT_EQ(read(kept), "moved by the user");
        // Theme is back to dark, so the saved file equals the defaults again.
        EXPECT_EQ(read(paths.config_path), DEFAULT_FILE);
        // Removed so the next bad text starts without a kept copy.
        fs::remove(kept);
    }
}

TEST_F(ConfigTest, AMissingOrReadableFileIsNotKeptAsBad) {
    // A store over a missing file, then one over the file just saved: neither keeps a .bad copy.
    tovrin::ConfigStore fresh(paths);
    ASSERT_EQ(fresh.update_and_save([](ConfigData&) {}), std::nullopt);
    tovrin::ConfigStore again(paths);
    ASSERT_EQ(again.update_and_save([](ConfigData&) {}), std::nullopt);
    EXPECT_THAT(names_in(paths.config_path.parent_path()), ::testing::ElementsAre("config.json"));
}

TEST_F(ConfigTest, OpeningTheStoreRemovesStaleTemporaryFilesOnly) {
    const fs::path folder = paths.config_path.parent_path();
    // An hour old; the file written after the loop keeps the current time.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Left by saves killed half-way, and files that only look alike.
    for (const char* name : {"config.json.tmp12345-1", "config.json.tmp4294967295-17", "config.json.tmp-1",
                             "config.json.tmp12x-1", "config.json.tmp1-", "other.json.tmp1-1",
                             "config.json.bad", "notes.txt"}) {
        write(folder / name, "x");
        fs::last_write_time(folder / name, long_ago);
    }
    // A save of another program running now.
    write(folder / "config.json.tmp777-3", "x");
    tovrin::ConfigStore store(paths);
    // Only old names of the form config.json.tmp<digits>-<digits> are removed, so tmp12345-1 and
    // tmp4294967295-17 go. A missing digit run, a letter among the digits, another base name and
    // the recent tmp777-3 all stay.
    EXPECT_THAT(names_in(folder),
                ::testing::ElementsAre("config.json.bad", "config.json.tmp-1", "config.json.tmp1-",
                                       "config.json.tmp12x-1", "config.json.tmp777-3", "notes.txt",
                                       "other.json.tmp1-1"));
}

#ifndef _WIN32
TEST_F(ConfigTest, ASymbolicLinkKeepsPointingAtTheUpdatedFile) {
    const fs::path real = root / "elsewhere" / "settings.json";
    write(real, R"({"language": "en"})");
    fs::create_directories(paths.config_path.parent_path());
    // A relative link from base to a file in another folder.
    fs::create_symlink("../elsewhere/settings.json", paths.config_path);
    tovrin::ConfigStore store(paths);
    EXPECT_EQ(store.snapshot()["language"], "en");
    ASSERT_EQ(store.update_and_save([](ConfigData& d) { d["theme"] = "light"; }), std::nullopt);
    // The save updates the link's target, not the link itself.
    EXPECT_TRUE(fs::is_symlink(paths.config_path));
    EXPECT_EQ(tovrin::load_config({real, {}})["theme"], "light");
    // No temporary file is left beside the link or beside the real file.
    EXPECT_THAT(names_in(paths.config_path.parent_path()), ::testing::ElementsAre("config.json"));
    EXPECT_THAT(names_in(real.parent_path()), ::testing::ElementsAre("settings.json"));
}
#endif

TEST_F(ConfigTest, AReadOnlyFileIsRefusedByTheDefaultReplacement) {
    const std::string old = R"({"language": "en"})";
    write(paths.config_path, old);
    // Removes every write bit so the file is read-only.
    fs::permissions(paths.config_path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    tovrin::ConfigStore store(paths);
    const auto error = store.update_and_save([](ConfigData& d) { d["theme"] = "light"; });
    // Write permission comes back before the assertions, so the file can be written and removed
    // again even if an assertion below ends the test early.
    fs::permissions(paths.config_path, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr("read-only"));
    // The refused save keeps the old text and leaves no temporary file.
    EXPECT_EQ(read(paths.config_path), old);
    EXPECT_THAT(names_in(paths.config_path.parent_path()), ::testing::ElementsAre("config.json"));
}
