/*
 * Tests replace_file on Linux: it moves a temporary file over the target and returns std::nullopt
 * on success or an error text on failure. A reader that opened the target beforehand keeps reading
 * the old contents, and a second call, with the temporary already gone, must report a non-empty
 * error. A read-only target is refused with READ_ONLY_REASON. A save through ConfigStore then
 * leaves both the target and the folder unchanged, and the same store saves once owner write is
 * added back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings/config.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Drains whatever is left in the stream into one string; used on a stream opened before the
// replace as well as on one opened after.
std::string read(std::istream& in) {
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LinuxReplaceFile, ReplacesAFileOthersHoldOpenAndReportsFailures) {
    const tovrin::testing::TempDir dir;
    const fs::path target = dir / "config.json";
    const fs::path temp = dir / "config.json.tmp1";
    std::ofstream(target) << "old";
    std::ofstream(temp) << "new";
    // Opened before the replace, so the last check can show that an already open reader keeps its
    // own contents.
    std::ifstream reader(target);
    ASSERT_TRUE(reader);

    EXPECT_EQ(tovrin::platform::replace_file(temp, target), std::nullopt);
    std::ifstream after(target);
    EXPECT_EQ(read(after), "new");
    EXPECT_EQ(read(reader), "old");  // the reader keeps the file it opened
    EXPECT_FALSE(fs::exists(temp));

    // The first call consumed the temporary, so this call has nothing to move and must come back
    // with a message.
    const auto missing = tovrin::platform::replace_file(temp, target);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->empty());
}

// Path overload: opens in binary mode and reuses the stream version, so the comparison is byte for
// byte.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return read(in);
}

TEST(LinuxReplaceFile, RefusesAReadOnlyFileAndTheSaveReportsIt) {
    // Run as the administrator, the rename and even a write would go through: the file's
    // permission bits decide.
    const tovrin::testing::TempDir dir;
    const fs::path target = dir / "config.json";
    const fs::path temp = dir / "config.json.tmp1";
    std::ofstream(target) << R"({"language": "en"})";
    std::ofstream(temp) << "new";
    // Read-only for owner, group and others; the refusal must come from these bits alone.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const auto refused = tovrin::platform::replace_file(temp, target);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, tovrin::READ_ONLY_REASON);
    EXPECT_EQ(read(target), R"({"language": "en"})");

    // Removed so the ConfigStore save makes its own temporary; the count of one entry below then
    // shows that temporary was not left behind.
    fs::remove(temp);
    tovrin::ConfigStore store({target, {}}, tovrin::platform::replace_file);
    const auto error = store.update_and_save([](tovrin::ConfigData& d) { d["theme"] = "light"; });
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(tovrin::READ_ONLY_REASON), std::string::npos) << *error;
    EXPECT_EQ(read(target), R"({"language": "en"})");
    // Only the target remains in the folder after the refused save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Once writable again, the same store saves.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(store.update_and_save([](tovrin::ConfigData& d) { d["theme"] = "light"; }), std::nullopt);
    EXPECT_EQ(tovrin::load_config({target, {}})["theme"], "light");
}

}  // namespace
