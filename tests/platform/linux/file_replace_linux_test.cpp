#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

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
    std::ifstream reader(target);
    ASSERT_TRUE(reader);

    EXPECT_EQ(tovrin::platform::replace_file(temp, target), std::nullopt);
    std::ifstream after(target);
    EXPECT_EQ(read(after), "new");
    EXPECT_EQ(read(reader), "old");  // the reader keeps the file it opened
    EXPECT_FALSE(fs::exists(temp));

    const auto missing = tovrin::platform::replace_file(temp, target);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->empty());
}

}  // namespace
