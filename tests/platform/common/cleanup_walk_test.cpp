// The cleanup walk on real folders through this system's FileTree: links are removed as
// links and what they point to survives; an opened folder acts only on its own entries.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <set>

#include "core/tools/cleanup.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::write_file;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The real tree, with some entries refused or owned by someone else, as their names say.
class RefusingFolder : public OpenFolder {
public:
    explicit RefusingFolder(std::unique_ptr<OpenFolder> real) : real_(std::move(real)) {}
    static std::unique_ptr<OpenFolder> wrap(std::unique_ptr<OpenFolder> real) {
        if (!real) return nullptr;
        return std::make_unique<RefusingFolder>(std::move(real));
    }
    std::optional<std::vector<FolderEntry>> entries() override {
        auto entries = real_->entries();
        if (entries) {
            for (FolderEntry& entry : *entries) {
                if (entry.name.string().starts_with("other-")) entry.owned_by_user = false;
            }
        }
        return entries;
    }
    EntryKind kind(const fs::path& name) override { return real_->kind(name); }
    std::unique_ptr<OpenFolder> open_folder(const fs::path& name) override { return wrap(real_->open_folder(name)); }
    bool remove_file_or_link(const fs::path& name) override {
        return !name.string().starts_with("held-") && real_->remove_file_or_link(name);
    }
    bool remove_empty_folder(const fs::path& name) override { return real_->remove_empty_folder(name); }

private:
    std::unique_ptr<OpenFolder> real_;
};

class RefusingTree : public FileTree {
public:
    explicit RefusingTree(FileTree& real) : real_(real) {}
    EntryKind kind(const fs::path& p) const override { return real_.kind(p); }
    std::unique_ptr<OpenFolder> open_folder(const fs::path& p) override { return RefusingFolder::wrap(real_.open_folder(p)); }

private:
    FileTree& real_;
};

std::set<std::string> listed(OpenFolder& folder) {
    std::set<std::string> names;
    const auto entries = folder.entries();
    for (const FolderEntry& entry : entries.value()) names.insert(entry.name.string());
    return names;
}

// What the walk relies on from an opened folder, on this system's files.
TEST(CleanupWalk, AnOpenedFolderActsOnlyOnItsOwnEntries) {
    TempDir dir;
    write_file(dir / "top" / "file.txt");
    write_file(dir / "top" / "full" / "inside.txt");
    fs::create_directories(dir / "top" / "empty");
    write_file(dir / "beside.txt");
    const auto tree = platform::make_file_tree();
    EXPECT_FALSE(tree->open_folder(dir / "missing"));
    EXPECT_FALSE(tree->open_folder(dir / "beside.txt"));
    const auto top = tree->open_folder(dir / "top");
    ASSERT_TRUE(top);

    // Listed twice, the same: a second listing starts from the beginning again.
    EXPECT_EQ(listed(*top), (std::set<std::string>{"file.txt", "full", "empty"}));
    EXPECT_EQ(listed(*top), (std::set<std::string>{"file.txt", "full", "empty"}));
    const auto entries = top->entries();
    for (const FolderEntry& entry : entries.value()) {
        EXPECT_EQ(entry.kind, entry.name == "file.txt" ? EntryKind::file : EntryKind::directory) << entry.name;
        EXPECT_TRUE(entry.owned_by_user) << entry.name;
    }
    EXPECT_EQ(top->kind("full"), EntryKind::directory);
    EXPECT_EQ(top->kind("gone"), EntryKind::missing);
    EXPECT_FALSE(top->open_folder("file.txt"));

    // Nothing outside the folder is reached by a name.
    for (const char* outside : {"..", "../beside.txt", "full/inside.txt", ""}) {
        EXPECT_FALSE(top->remove_file_or_link(outside)) << outside;
        EXPECT_FALSE(top->remove_empty_folder(outside)) << outside;
        EXPECT_FALSE(top->open_folder(outside)) << outside;
    }
    EXPECT_TRUE(fs::exists(dir / "beside.txt"));
    EXPECT_TRUE(fs::exists(dir / "top" / "full" / "inside.txt"));

    // A link to a folder is neither entered nor removed as a folder, only as a link.
    std::error_code ec;
    fs::create_directory_symlink(dir / "top" / "full", dir / "top" / "link", ec);
    if (!ec) {
        EXPECT_EQ(top->kind("link"), EntryKind::link);
        EXPECT_FALSE(top->open_folder("link"));
        EXPECT_FALSE(top->remove_empty_folder("link"));
        EXPECT_TRUE(top->remove_file_or_link("link"));
        EXPECT_TRUE(fs::exists(dir / "top" / "full" / "inside.txt"));
    }

    // A file is no folder and a folder is no file; a full folder stays.
    EXPECT_FALSE(top->remove_empty_folder("file.txt"));
    EXPECT_FALSE(top->remove_file_or_link("empty"));
    EXPECT_FALSE(top->remove_empty_folder("full"));
    EXPECT_TRUE(top->remove_file_or_link("file.txt"));
    EXPECT_TRUE(top->remove_empty_folder("empty"));
    EXPECT_EQ(names_in(dir / "top"), (std::set<std::string>{"full"}));
    {
        const auto full = top->open_folder("full");
        ASSERT_TRUE(full);
        EXPECT_TRUE(full->remove_file_or_link("inside.txt"));
    }
    EXPECT_TRUE(top->remove_empty_folder("full"));
    EXPECT_TRUE(fs::is_empty(dir / "top"));
}

TEST(CleanupWalk, LinksAreRemovedAsLinksAndTheCanarySurvives) {
    TempDir dir;
    const fs::path canary = dir / "canary";
    write_file(canary / "keep.txt", "precious");
    write_file(canary / "sub" / "keep too.txt", "precious");
    const fs::path temp = dir / "temp";
    write_file(temp / "a.tmp");
    write_file(temp / "b.tmp");
    write_file(temp / "c.tmp");
    write_file(temp / "build" / "deep" / "obj.o");
    write_file(temp / "cache" / "x.bin");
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
    write_file(temp / "1.tmp");
    write_file(temp / "held-2.tmp");
    write_file(temp / "3.tmp");
    write_file(temp / "other-user.tmp");
    write_file(temp / "plain" / "x");
    write_file(temp / "locked" / "a first");
    write_file(temp / "locked" / "held-file");
    write_file(temp / "locked" / "z last");
    const auto real = platform::make_file_tree();
    RefusingTree tree(*real);

    EXPECT_EQ(_clear_directory(tree, temp, /*own_entries_only=*/true), 3u);  // 1.tmp, 3.tmp, plain
    EXPECT_EQ(names_in(temp), (std::set<std::string>{"held-2.tmp", "other-user.tmp", "locked"}));
    // The folder with the refused file stays, with what was not reached yet.
    EXPECT_TRUE(fs::exists(temp / "locked" / "held-file"));
    // Without the ownership rule the other user's file goes too.
    EXPECT_EQ(_clear_directory(tree, temp), 1u);
}

#ifndef _WIN32
// A pipe belongs to a running program: never deleted, and the folder holding one stays.
TEST(CleanupWalk, PipesAreLeftAndKeepTheirFolder) {
    TempDir dir;
    const fs::path temp = dir / "temp";
    write_file(temp / "a.tmp");
    write_file(temp / "busy" / "x.tmp");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((temp / "busy" / "pipe").c_str(), 0600), 0);
    const auto tree = platform::make_file_tree();
    EXPECT_EQ(tree->kind(temp / "pipe"), EntryKind::special);
    EXPECT_EQ(_clear_directory(*tree, temp), 1u);
    EXPECT_EQ(names_in(temp), (std::set<std::string>{"pipe", "busy"}));
    EXPECT_TRUE(fs::is_fifo(temp / "busy" / "pipe"));
}
#endif

TEST(CleanupWalk, CookieDatabasesAnyCaseNeverThroughALink) {
    TempDir dir;
    const fs::path root = dir / "User Data";
    write_file(root / "Default" / "Cookies");
    write_file(root / "Default" / "Cookies-journal");
    write_file(root / "Profile 1" / "Network" / "COOKIES");
    write_file(root / "Default" / "History");
    fs::create_directories(root / "Guest" / "cookies" / "inside");  // a folder of that name (its own profile:
    // beside a Cookies file it would be the same name on Windows)
    write_file(dir / "firefox" / "abcd.default" / "Cookies.SQLite");
    write_file(dir / "elsewhere" / "Cookies", "someone else's");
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
