#include "core/tools/cleanup.h"

#include <gtest/gtest.h>

#include "fakes/scripted_runner.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;

TEST(Cleanup, CookieDatabaseNamesWhateverTheirCase) {
    for (const char* name : {"Cookies", "cookies", "COOKIES", "cookies.sqlite", "Cookies.SQLite"}) {
        EXPECT_TRUE(is_cookie_database(name)) << name;
    }
    for (const char* name : {"Cookies-journal", "cookies.sqlite-wal", "Cookie", "xCookies", "", "cookies.sqlite.bak"}) {
        EXPECT_FALSE(is_cookie_database(name)) << name;
    }
}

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

TEST(Cleanup, RecycleBinIsOneHiddenCallWaitedForAndCountsNothing) {
    testing::ScriptedRunner runner;
    CleanupPlaces places;
    places.recycle_command = recycle_bin_command();
    struct NoTree : FileTree {
        EntryKind kind(const fs::path&) const override { return EntryKind::missing; }
        bool owned_by_user(const fs::path&) const override { return true; }
        std::optional<std::vector<fs::path>> children(const fs::path&) const override { return std::nullopt; }
        bool remove_file_or_link(const fs::path&) override { return false; }
        bool remove_empty_folder(const fs::path&) override { return false; }
    } tree;
    EXPECT_EQ(run_cleanup({.recycle_bin = true, .temp_files = false, .browsers = {}}, places, tree, runner), 0u);
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].argv, (std::vector<std::string>{"powershell.exe", "-NoProfile", "-Command",
                                                                "Clear-RecycleBin -Force -ErrorAction SilentlyContinue"}));
    ASSERT_TRUE(runner.calls()[0].options.timeout_seconds);  // a hung PowerShell never holds the window
    EXPECT_GT(*runner.calls()[0].options.timeout_seconds, 0);
    EXPECT_EQ(runner.calls()[0].options.creation_flags, CREATE_NO_WINDOW_FLAG);
    EXPECT_EQ(run_cleanup({.recycle_bin = false, .temp_files = true, .browsers = {"Edge"}}, places, tree, runner), 0u);
    EXPECT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(cleanup_status_done(0), "Nettoyage terminé : 0 élément(s) supprimé(s).");
    EXPECT_EQ(cleanup_status_browsers(3), "3 navigateur(s) détecté(s).");
}

}  // namespace
}  // namespace tovrin::extra_tools
