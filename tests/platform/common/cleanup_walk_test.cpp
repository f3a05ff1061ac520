// The cleanup walk on real folders through this system's FileTree: links are removed as
// links and what they point to survives.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/tools/cleanup.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void write(const fs::path& file, const std::string& text = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The real tree, with some entries refused or owned by someone else, as the test says.
class RefusingTree : public FileTree {
public:
    explicit RefusingTree(FileTree& real) : real_(real) {}
    EntryKind kind(const fs::path& p) const override { return real_.kind(p); }
    bool owned_by_user(const fs::path& p) const override {
        return !p.filename().string().starts_with("other-") && real_.owned_by_user(p);
    }
    std::optional<std::vector<fs::path>> children(const fs::path& folder) const override { return real_.children(folder); }
    bool remove_file_or_link(const fs::path& p) override {
        return !p.filename().string().starts_with("held-") && real_.remove_file_or_link(p);
    }
    bool remove_empty_folder(const fs::path& p) override { return real_.remove_empty_folder(p); }

private:
    FileTree& real_;
};

TEST(CleanupWalk, LinksAreRemovedAsLinksAndTheCanarySurvives) {
    TempDir dir;
    const fs::path canary = dir / "canary";
    write(canary / "keep.txt", "precious");
    write(canary / "sub" / "keep too.txt", "precious");
    const fs::path temp = dir / "temp";
    write(temp / "a.tmp");
    write(temp / "b.tmp");
    write(temp / "c.tmp");
    write(temp / "build" / "deep" / "obj.o");
    write(temp / "cache" / "x.bin");
    std::error_code ec;
    fs::create_directory_symlink(canary, temp / "to canary", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    fs::create_directory_symlink(canary, temp / "build" / "deep" / "inner link", ec);
    fs::create_symlink(canary / "keep.txt", temp / "file link", ec);
    ASSERT_FALSE(ec) << ec.message();
    const auto tree = platform::make_file_tree();
    EXPECT_EQ(tree->kind(temp / "to canary"), EntryKind::link);
    EXPECT_EQ(tree->kind(temp / "build"), EntryKind::directory);
    EXPECT_EQ(tree->kind(temp / "a.tmp"), EntryKind::file);

    // 3 files, 2 folders, 2 links.
    EXPECT_EQ(_clear_directory(*tree, temp), 7u);
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_EQ(names_in(canary), (std::set<std::string>{"keep.txt", "sub"}));
    EXPECT_TRUE(fs::exists(canary / "sub" / "keep too.txt"));
    std::ifstream kept(canary / "keep.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");

    // The folder given is itself a link: nothing is done through it.
    fs::create_directory_symlink(canary, dir / "temp link", ec);
    EXPECT_EQ(_clear_directory(*tree, dir / "temp link"), 0u);
    EXPECT_EQ(names_in(canary), (std::set<std::string>{"keep.txt", "sub"}));
    EXPECT_EQ(_clear_directory(*tree, dir / "missing"), 0u);
}

TEST(CleanupWalk, RefusedEntriesAreSkippedAndTheRestGoesOn) {
    TempDir dir;
    const fs::path temp = dir / "temp";
    write(temp / "1.tmp");
    write(temp / "held-2.tmp");
    write(temp / "3.tmp");
    write(temp / "other-user.tmp");
    write(temp / "plain" / "x");
    write(temp / "locked" / "a first");
    write(temp / "locked" / "held-file");
    write(temp / "locked" / "z last");
    const auto real = platform::make_file_tree();
    RefusingTree tree(*real);

    EXPECT_EQ(_clear_directory(tree, temp, /*own_entries_only=*/true), 3u);  // 1.tmp, 3.tmp, plain
    EXPECT_EQ(names_in(temp), (std::set<std::string>{"held-2.tmp", "other-user.tmp", "locked"}));
    // The folder with the refused file stays, with what was not reached yet.
    EXPECT_TRUE(fs::exists(temp / "locked" / "held-file"));
    // Without the ownership rule the other user's file goes too.
    EXPECT_EQ(_clear_directory(tree, temp), 1u);
}

TEST(CleanupWalk, CookieDatabasesAnyCaseNeverThroughALink) {
    TempDir dir;
    const fs::path root = dir / "User Data";
    write(root / "Default" / "Cookies");
    write(root / "Default" / "Cookies-journal");
    write(root / "Profile 1" / "Network" / "COOKIES");
    write(root / "Default" / "History");
    fs::create_directories(root / "Guest" / "cookies" / "inside");  // a folder of that name (its own profile:
    // beside a Cookies file it would be the same name on Windows)
    write(dir / "firefox" / "abcd.default" / "Cookies.SQLite");
    write(dir / "elsewhere" / "Cookies", "someone else's");
    std::error_code ec;
    fs::create_directory_symlink(dir / "elsewhere", root / "Linked", ec);
    const bool linked = !ec;
    const auto tree = platform::make_file_tree();

    EXPECT_EQ(delete_cookie_databases(*tree, root), 2u);
    EXPECT_FALSE(fs::exists(root / "Default" / "Cookies"));
    EXPECT_FALSE(fs::exists(root / "Profile 1" / "Network" / "COOKIES"));
    EXPECT_TRUE(fs::exists(root / "Default" / "Cookies-journal"));
    EXPECT_TRUE(fs::exists(root / "Default" / "History"));
    EXPECT_TRUE(fs::is_directory(root / "Guest" / "cookies" / "inside"));
    if (linked) {
        EXPECT_TRUE(fs::exists(dir / "elsewhere" / "Cookies"));
    }
    EXPECT_EQ(delete_cookie_databases(*tree, dir / "firefox"), 1u);
    EXPECT_EQ(delete_cookie_databases(*tree, dir / "no browser"), 0u);
}

}  // namespace
}  // namespace tovrin::extra_tools
