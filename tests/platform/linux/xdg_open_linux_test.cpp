#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "core/ports/open_failure.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"
#include "platform/linux/xdg_open_linux.h"
#include "platform/platform.h"

namespace tovrin::platform {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// A planted xdg-mime that records its arguments and answers with script; a planted xdg-open
// that records what it was given.
struct Desktop {
    testing::TempDir dir;
    XdgOpener opener;
    std::shared_ptr<ProcessRunner> runner = make_process_runner();

    explicit Desktop(const std::string& xdg_mime_body) {
        const fs::path mime = dir.path() / "xdg-mime";
        write_file(mime, "#!/bin/sh\necho \"$@\" > '" + (dir.path() / "asked").string() + "'\n" + xdg_mime_body);
        fs::permissions(mime, fs::perms::owner_all);
        const fs::path open = dir.path() / "xdg-open";
        write_file(open, "#!/bin/sh\necho \"$1\" > '" + (dir.path() / "opened.tmp").string() + "'\nmv '" +
                             (dir.path() / "opened.tmp").string() + "' '" + (dir.path() / "opened").string() + "'\n");
        fs::permissions(open, fs::perms::owner_all);
        opener.xdg_mime_candidates = {dir.path() / "missing-xdg-mime", mime};
        opener.xdg_open = open.string();
        // Neither this machine's browsers nor the test runner's $BROWSER take part.
        opener.fallback_browsers = {dir.path() / "no-browser"};
        opener.honour_browser_variable = false;
    }

    std::string read(const char* name) const {
        std::ifstream in(dir.path() / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // What xdg-open was handed, once it has run; empty when it never was.
    std::string opened(std::chrono::milliseconds wait) const {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!fs::exists(dir.path() / "opened") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read("opened");
    }
};

TEST(XdgOpen, TheRegistryDecidesWhetherTheOpenIsTriedAndTheUserIsTold) {
    struct Case {
        const char* name;
        std::string xdg_mime;   // the planted program's body after the recording line
        std::string target;
        OpenTarget kind;
        const char* asked;      // xdg-mime's arguments
        bool opens;
    };
    const Case cases[] = {
        {"a desktop file", "echo firefox.desktop\n", "https://a.test/", OpenTarget::address,
         "query default x-scheme-handler/https", true},
        {"plain http asks its own scheme", "echo firefox.desktop\n", "HTTP://b.test/", OpenTarget::address,
         "query default x-scheme-handler/http", true},
        {"empty answer", "exit 0\n", "https://c.test/", OpenTarget::address, "query default x-scheme-handler/https",
         false},
        {"blank line only", "echo '  '\n", "https://d.test/", OpenTarget::address,
         "query default x-scheme-handler/https", false},
        {"folder without a file manager", "exit 0\n", "/tmp", OpenTarget::folder, "query default inode/directory",
         false},
        {"folder with one", "echo org.gnome.Nautilus.desktop\n", "/tmp", OpenTarget::folder,
         "query default inode/directory", true},
        // A failing query proves nothing: xdg-open still gets its chance.
        {"xdg-mime fails", "echo broken >&2\nexit 3\n", "https://e.test/", OpenTarget::address,
         "query default x-scheme-handler/https", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop(c.xdg_mime);
        testing::ScriptedDialogs dialogs;
        auto open = [&](const std::string& a) {
            return open_with_xdg(*desktop.runner, desktop.opener, a, handler_type(a, c.kind), "test");
        };
        EXPECT_EQ(open_or_say(open, c.target, &dialogs, Language::en, Host::linux, c.kind), c.opens);
        EXPECT_EQ(desktop.read("asked"), std::string(c.asked) + "\n");
        if (c.opens) {
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(desktop.opened(std::chrono::seconds(10)), c.target + "\n");
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].message, open_failure_text(Language::en, Host::linux, c.kind));
            EXPECT_EQ(desktop.opened(std::chrono::milliseconds(200)), "");
        }
    }
}

// With no handler registered, a browser xdg-open falls back to still takes web addresses;
// folders have no such fallback.
TEST(XdgOpen, ABrowserXdgOpenFallsBackToStillOpensWebAddresses) {
    Desktop desktop("exit 0\n");
    const fs::path browser = desktop.dir.path() / "x-www-browser";
    write_file(browser, "#!/bin/sh\n");
    fs::permissions(browser, fs::perms::owner_all);
    desktop.opener.fallback_browsers = {browser};
    EXPECT_TRUE(open_with_xdg(*desktop.runner, desktop.opener, "https://a.test/",
                              handler_type("https://a.test/", OpenTarget::address), "test"));
    EXPECT_EQ(desktop.opened(std::chrono::seconds(10)), "https://a.test/\n");
    Desktop folder("exit 0\n");
    folder.opener.fallback_browsers = {browser};
    EXPECT_FALSE(open_with_xdg(*folder.runner, folder.opener, "/tmp", handler_type("/tmp", OpenTarget::folder), "test"));
}

TEST(XdgOpen, MissingOrSlowXdgMime) {
    // Missing: nothing can be registered, so nothing is started.
    Desktop missing("");
    missing.opener.xdg_mime_candidates = {missing.dir.path() / "nowhere", "relative/xdg-mime"};
    EXPECT_EQ(default_handler(*missing.runner, missing.opener, "inode/directory"), HandlerAnswer::none);
    EXPECT_FALSE(open_with_xdg(*missing.runner, missing.opener, "https://a.test/",
                               std::string("x-scheme-handler/https"), "test"));
    EXPECT_EQ(missing.opened(std::chrono::milliseconds(200)), "");

    // A query that hangs is cut at its time-out and does not block the open.
    Desktop slow("sleep 30\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(default_handler(*slow.runner, slow.opener, "x-scheme-handler/https"), HandlerAnswer::unknown);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));

    // An address of another scheme is not looked up at all.
    EXPECT_EQ(handler_type("mailto:x@y.test", OpenTarget::address), std::nullopt);
}

}  // namespace
}  // namespace tovrin::platform
