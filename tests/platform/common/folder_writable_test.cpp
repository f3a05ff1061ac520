/*
 * Checks platform::folder_is_writable on real folders. It must be true for an existing temporary
 * folder, which is left empty afterwards. It must be false for a missing folder, an empty path
 * and, on Linux, a folder with mode 0555.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/temp_dir.h"
#include "platform/platform.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TEST(FolderWritable, WritableMissingAndNothingLeftBehind) {
    const tovrin::testing::TempDir scratch;
    EXPECT_TRUE(tovrin::platform::folder_is_writable(scratch.path()));
    EXPECT_TRUE(fs::is_empty(scratch.path()));  // no probe file stays
    EXPECT_FALSE(tovrin::platform::folder_is_writable(scratch.path() / "missing"));
    EXPECT_FALSE(tovrin::platform::folder_is_writable({}));
}

#ifndef _WIN32
TEST(FolderWritable, ReadOnlyFolderOnLinux) {
    // Root writes regardless of permission bits, so the check could not fail when run as root.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write bits";
    const tovrin::testing::TempDir scratch;
    const auto folder = scratch.path() / "ro";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(tovrin::platform::folder_is_writable(folder));
    chmod(folder.c_str(), 0755);
}
#endif
