/*
 * Tests the cleanup tool: recognising browser cookie files by name, the list and order of browser
 * profile roots on Windows and Linux, clearing a folder tree, the temporary-folder variant that
 * keeps recent or held-open entries, cookie deletion across browser folders, the recycle-bin
 * command and the status texts. The file-system work runs against FakeTree and FakeFolder, an
 * in-memory map of Node values reached only through the FileTree and OpenFolder interfaces, and
 * each test inspects the map afterwards. The recycle bin goes through a ScriptedRunner that
 * records each command instead of running it.
 */
#include "core/tools/cleanup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "fakes/scripted_runner.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;

// A match is a whole name equal to Cookies or cookies.sqlite in any case. Journals, write-ahead
// logs, backups and names with extra letters do not count.
TEST(Cleanup, CookieDatabaseNamesWhateverTheirCase) {
    for (const char* name : {"Cookies", "cookies", "COOKIES", "cookies.sqlite", "Cookies.SQLite"}) {
        EXPECT_TRUE(is_cookie_database(name)) << name;
    }
    for (const char* name : {"Cookies-journal", "cookies.sqlite-wal", "Cookie", "xCookies", "", "cookies.sqlite.bak"}) {
        EXPECT_FALSE(is_cookie_database(name)) << name;
    }
}

// Seven browsers come back in a fixed order, the Chromium-based ones rooted in the first argument
// and Opera and Firefox in the second. An empty first argument drops the five that live under it.
TEST(Cleanup, BrowsersInTheirOrderUnderTheirFolders) {
    const auto roots = windows_browser_roots("L", "R");
    std::vector<std::string> names;
    for (const auto& r : roots) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Edge", "Chrome", "Brave", "Vivaldi", "Chromium", "Opera", "Firefox"}));
    EXPECT_EQ(roots[1].root, fs::path("L") / "Google" / "Chrome" / "User Data");
    EXPECT_EQ(roots[5].root, fs::path("R") / "Opera Software");
    EXPECT_EQ(roots[6].root, fs::path("R") / "Mozilla" / "Firefox" / "Profiles");
    EXPECT_EQ(windows_browser_roots("", "R").size(), 2u);  // no LOCALAPPDATA: only the APPDATA ones

    const auto linux_roots = linux_browser_roots("C", "H");
    EXPECT_EQ(linux_roots[1].root, fs::path("C") / "google-chrome");
    EXPECT_EQ(linux_roots[4].root, fs::path("C") / "chromium");
    EXPECT_EQ(linux_roots[6].root, fs::path("H") / ".mozilla" / "firefox");
}

// An in-memory tree that, as Windows does, will not remove a folder still held open.
using std::chrono::hours;
using std::chrono::minutes;
// A fixed clock keeps ages exact. By default each node was changed 24 hours before it, well past
// the one-hour limit.
const auto NOW = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

struct Node {
    EntryKind kind = EntryKind::directory;
    std::map<std::string, Node> children;
    // Counts the FakeFolder handles still alive on this node; a folder can be removed only while
    // this is zero.
    int open = 0;
    std::chrono::system_clock::time_point changed = NOW - hours(24);
};

// Helpers for building trees: a file with a chosen change time, a bare entry of any kind, and a
// folder holding the given children.
Node file(std::chrono::system_clock::time_point changed = NOW - hours(24)) { return {EntryKind::file, {}, 0, changed}; }
Node of(EntryKind kind) { return {kind, {}, 0}; }
Node folder(std::map<std::string, Node> children) { return {EntryKind::directory, std::move(children), 0}; }

class FakeFolder : public OpenFolder {
public:
    // Opening raises the node's count and destruction lowers it, so a test can check that every
    // handle the cleanup opened was released.
    FakeFolder(Node& node, std::vector<std::string>& removed) : node_(node), removed_(removed) { ++node_.open; }
    ~FakeFolder() override { --node_.open; }
    std::optional<std::vector<FolderEntry>> entries() override {
        std::vector<FolderEntry> out;
        for (const auto& [name, child] : node_.children) {
            // Names starting with other- are reported with the flag false, which the tests use to
            // model another user's entries.
            out.push_back({name, child.kind, !name.starts_with("other-"), child.changed});
        }
        return out;
    }
    EntryKind kind(const fs::path& name) override {
        const auto it = node_.children.find(name.string());
        return it == node_.children.end() ? EntryKind::missing : it->second.kind;
    }
    std::unique_ptr<OpenFolder> open_folder(const fs::path& name) override {
        const auto it = node_.children.find(name.string());
        if (it == node_.children.end() || it->second.kind != EntryKind::directory) return nullptr;
        return std::make_unique<FakeFolder>(it->second, removed_);
    }
    bool remove_file_or_link(const fs::path& name) override {
        const auto it = node_.children.find(name.string());
        // Only files and links can be removed this way; folders and special entries such as pipes
        // and sockets are refused.
        if (it == node_.children.end() || (it->second.kind != EntryKind::file && it->second.kind != EntryKind::link)) {
            return false;
        }
        return erase(it);
    }
    bool remove_empty_folder(const fs::path& name) override {
        const auto it = node_.children.find(name.string());
        // Refusing a folder that still has children or an open handle mirrors Windows, so the
        // cleanup must close a child folder before it removes it.
        if (it == node_.children.end() || it->second.kind != EntryKind::directory || !it->second.children.empty() ||
            it->second.open != 0) {
            return false;
        }
        return erase(it);
    }

private:
    bool erase(std::map<std::string, Node>::iterator it) {
        // Each removal is logged by name in the order it happened, which the cookie test checks.
        removed_.push_back(it->first);
        node_.children.erase(it);
        return true;
    }
    Node& node_;
    std::vector<std::string>& removed_;
};

struct FakeTree : FileTree {
    Node root = folder({});
    std::vector<std::string> removed;
    std::vector<fs::path> held;
    std::vector<fs::path> held_open_in(const fs::path& path) const override {
        // Only the path root exists; anything else is missing, and only root reports held-open
        // names.
        return path == "root" ? held : std::vector<fs::path>{};
    }
    EntryKind kind(const fs::path& path) const override { return path == "root" ? EntryKind::directory : EntryKind::missing; }
    std::unique_ptr<OpenFolder> open_folder(const fs::path& path) override {
        return path == "root" ? std::make_unique<FakeFolder>(root, removed) : nullptr;
    }
};

// busy holds a file, a socket and a file, in name order. The first goes, the socket is refused and
// the folder stops there, so neither busy nor its last file is removed or counted. The count
// covers top-level entries only, so build's nested files add nothing.
TEST(Cleanup, ClearingCountsTopEntriesAndStopsAFolderAtItsFirstRefusal) {
    FakeTree tree;
    tree.root = folder({
        {"a.tmp", file()},
        {"link", of(EntryKind::link)},
        {"pipe", of(EntryKind::special)},
        {"other-user.tmp", file()},
        {"build", folder({{"x.o", file()}, {"deep", folder({{"y.o", file()}, {"inner link", of(EntryKind::link)}})}})},
        {"busy", folder({{"1 first", file()}, {"2 socket", of(EntryKind::special)}, {"3 last", file()}})},
    });
    // a.tmp, link, build; the pipe is a program's and stays, and so does the folder holding a socket.
    EXPECT_EQ(_clear_directory(tree, "root", /*own_entries_only=*/true), 3u);
    std::vector<std::string> left;
    for (const auto& [name, node] : tree.root.children) left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{"busy", "other-user.tmp", "pipe"}));
    const auto& busy = tree.root.children.at("busy").children;
    EXPECT_FALSE(busy.contains("1 first"));
    EXPECT_TRUE(busy.contains("3 last"));  // not reached
    EXPECT_EQ(tree.root.open, 0);

    // Without the ownership filter the second pass removes only other-user.tmp; busy is refused
    // again at its socket and the pipe stays.
    EXPECT_EQ(_clear_directory(tree, "root"), 1u);  // the other user's file, now that it counts
    EXPECT_EQ(_clear_directory(tree, "elsewhere"), 0u);
}

TEST(Cleanup, TheTemporaryFolderKeepsWhatChangedInTheLastHourOrIsHeldOpen) {
    FakeTree tree;
    tree.root = folder({
        {"old.tmp", file()},
        {"old folder", folder({{"a", file()}, {"deep", folder({{"b", file(NOW - minutes(61))}})}})},
        {"fresh.tmp", file(NOW - minutes(59))},
        {"clock ahead.tmp", file(NOW + hours(3))},
        {"runtime", folder({{"deep", folder({{"old", file()}, {"fresh socket dir", folder({})}})}})},
        {"held.log", file()},
        {"other-fresh.tmp", file(NOW)},
    });
    tree.root.children.at("runtime").children.at("deep").children.at("fresh socket dir").changed = NOW - minutes(1);
    // A held name that is not in the folder adds nothing to kept_open.
    tree.held = {"held.log", "not here"};
    // Of the top entries, old.tmp and old folder go, since even the file 61 minutes old counts as
    // old. fresh.tmp, the file dated in the future and runtime, whose socket folder changed a
    // minute ago, are kept as recent, with runtime kept whole. held.log is kept as open.
    // other-fresh.tmp is skipped as another user's and counted in neither group.
    const CleanupCount count = _clear_temp_directory(tree, "root", /*own_entries_only=*/true, NOW);
    EXPECT_EQ(count.removed, 2u);
    EXPECT_EQ(count.kept_recent, 3u);
    EXPECT_EQ(count.kept_open, 1u);
    std::vector<std::string> left;
    for (const auto& [name, node] : tree.root.children) left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{"clock ahead.tmp", "fresh.tmp", "held.log", "other-fresh.tmp", "runtime"}));
    EXPECT_TRUE(tree.root.children.at("runtime").children.at("deep").children.contains("old"));  // kept whole
    EXPECT_EQ(tree.root.open, 0);

    // The plain clearing (the Trash) goes by neither rule.
    EXPECT_EQ(_clear_directory(tree, "root", true), 4u);

    // Each reason for keeping appears only when its count is above zero, and the Kept clause
    // disappears when both counts are zero.
    EXPECT_EQ(cleanup_status_done(count, Language::fr),
              "Nettoyage terminé : 2 élément(s) supprimé(s). Conservé(s) : 3 modifié(s) il y a moins d'une heure, "
              "1 ouvert(s) par un programme en cours.");
    EXPECT_EQ(cleanup_status_done(count, Language::en),
              "Cleanup finished: 2 item(s) deleted. Kept: 3 changed less than an hour ago, 1 open in a running program.");
    EXPECT_EQ(cleanup_status_done({.removed = 1, .kept_recent = 0, .kept_open = 2}, Language::en),
              "Cleanup finished: 1 item(s) deleted. Kept: 2 open in a running program.");
    EXPECT_EQ(cleanup_status_done({.removed = 0, .kept_recent = 0, .kept_open = 0}, Language::en),
              "Cleanup finished: 0 item(s) deleted.");
}

// The Firefox folder sorts first, yet Chromium's Cookies is removed before cookies.sqlite. A link
// or a folder with a cookie name is left alone.
TEST(Cleanup, CookieDatabasesGoChromiumFirstWhereverTheyAre) {
    FakeTree tree;
    tree.root = folder({
        {"a firefox", folder({{"cookies.sqlite", file()}, {"places.sqlite", file()}})},
        {"b chromium", folder({{"Network", folder({{"Cookies", file()}, {"Cookies-journal", file()}})}})},
        {"c", folder({{"COOKIES", of(EntryKind::link)}, {"cookies", folder({})}})},
    });
    EXPECT_EQ(delete_cookie_databases(tree, "root"), 2u);
    EXPECT_EQ(tree.removed, (std::vector<std::string>{"Cookies", "cookies.sqlite"}));
    EXPECT_EQ(tree.root.open, 0);
    EXPECT_EQ(delete_cookie_databases(tree, "no browser"), 0u);
}

TEST(Cleanup, RecycleBinCallNamesWindowsPowerShellByItsFullPath) {
    // When the Windows folder is given, PowerShell is named by its full path under System32;
    // without it, the bare program name is used.
    EXPECT_EQ(recycle_bin_command("C:\\Windows").front(),
              "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    EXPECT_EQ(recycle_bin_command().front(), "powershell.exe");  // the Windows folder unknown
}

TEST(Cleanup, RecycleBinIsOneHiddenCallWaitedForAndCountsNothing) {
    testing::ScriptedRunner runner;
    CleanupPlaces places;
    places.recycle_command = recycle_bin_command();
    // NoTree has no folders at all, so only the recycle bin can do anything and the removed count
    // stays zero.
    struct NoTree : FileTree {
        EntryKind kind(const fs::path&) const override { return EntryKind::missing; }
        std::unique_ptr<OpenFolder> open_folder(const fs::path&) override { return nullptr; }
    } tree;
    EXPECT_EQ(run_cleanup({.recycle_bin = true, .temp_files = false, .browsers = {}}, places, tree, runner).removed, 0u);
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].argv, (std::vector<std::string>{"powershell.exe", "-NoProfile", "-Command",
                                                                "Clear-RecycleBin -Force -ErrorAction SilentlyContinue"}));
    ASSERT_TRUE(runner.calls()[0].options.timeout_seconds);  // a hung PowerShell never holds the window
    EXPECT_GT(*runner.calls()[0].options.timeout_seconds, 0);
    EXPECT_TRUE(runner.calls()[0].options.hidden_window);
    // A run without the recycle bin issues no command, even with temporary files and a browser
    // selected, so the runner still holds only one call.
    EXPECT_EQ(run_cleanup({.recycle_bin = false, .temp_files = true, .browsers = {"Edge"}}, places, tree, runner).removed,
              0u);
    EXPECT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(cleanup_status_done({}, Language::fr), "Nettoyage terminé : 0 élément(s) supprimé(s).");
    EXPECT_EQ(cleanup_status_browsers(3), "3 navigateur(s) détecté(s).");
}

}  // namespace
}  // namespace tovrin::extra_tools
