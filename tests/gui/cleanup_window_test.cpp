// The cleanup window: its choices, the confirmation and the count, over a home and a
// temporary folder of the test's own.
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>
#include <map>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/tools/cleanup.h"
#include "gui/app_fixture.h"
#include "gui/tool_window_test_support.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/cleanup_window.h"
#include "gui/tools/tool_openers.h"
#include "platform/platform.h"

using tovrin::testing::AppFixture;
using tovrin::testing::press_button;
using tovrin::testing::ScopedEnv;
namespace kit = tovrin::gui;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

std::vector<std::string> texts(const QList<QCheckBox*>& boxes) {
    std::vector<std::string> out;
    for (const QCheckBox* box : boxes) out.push_back(box->text().toStdString() + (box->isChecked() ? " [x]" : " [ ]"));
    return out;
}

void press(QWidget* window) {
    // ToolButton has no meta-object of its own, so findChild<ToolButton*> would match any widget.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (dynamic_cast<kit::ToolButton*>(child)) return press_button(child);
    }
    FAIL() << "no button";
}

// The window's places, as this system gives them from the environment, with a clock two hours
// ahead: files just written then count as untouched for an hour, unless a test dates them on.
void clock_ahead(AppFixture& f) {
    f.cleanup_places = tovrin::platform::cleanup_places();
    f.cleanup_places->now = [] { return std::chrono::system_clock::now() + std::chrono::hours(2); };
}

}  // namespace

#ifndef _WIN32  // the places of this test are Linux's; Windows' %TEMP% is never redirected here
TEST(CleanupWindow, ChoicesConfirmationAndTheCount) {
    AppFixture f("cleanup_window");
    const fs::path home = f.root / "home";
    const ScopedEnv home_env("HOME", home);
    const ScopedEnv tmp_env("TMPDIR", f.root / "tmp");
    const ScopedEnv data_env("XDG_DATA_HOME", home / ".local/share");
    const ScopedEnv config_env("XDG_CONFIG_HOME", home / ".config");
    write(home / ".config/chromium/Default/Cookies");
    write(home / ".mozilla/firefox/abc.default-release/cookies.sqlite");
    write(home / ".local/share/Trash/files/old.txt");
    write(home / ".local/share/Trash/info/old.txt.trashinfo");
    write(f.root / "tmp/a.tmp");
    write(f.root / "tmp/b.tmp");
    write(f.root / "tmp/folder/c.tmp");
    write(f.root / "canary/keep.txt");
    fs::create_directory_symlink(f.root / "canary", f.root / "tmp/planted");
    clock_ahead(f);
    auto& app = f.start();
    tovrin::gui::tool_window_opener("__cleanup__")(app.context());
    QCoreApplication::processEvents();  // the children of a shown window appear on the next turn
    QWidget* window = kit::find_tool_window(app.context(), "__cleanup__");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Tovrin — Nettoyage du système");
    EXPECT_EQ(texts(window->findChildren<QCheckBox*>()),
              (std::vector<std::string>{"Vider la Corbeille [x]", "Supprimer les fichiers temporaires de l'utilisateur [x]",
                                        "Chromium [ ]", "Firefox [ ]"}));
    auto* status = window->findChild<QLabel*>("cleanup_status");
    EXPECT_EQ(status->text().toStdString(), "2 navigateur(s) détecté(s).");

    window->findChildren<QCheckBox*>("cleanup_browser")[1]->setChecked(true);  // Firefox
    press(window);  // declined
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].title, "Nettoyage du système");
    EXPECT_EQ(f.dialogs->shown[0].message,
              "Confirmer le nettoyage des éléments sélectionnés ?\n\nFermez les navigateurs avant de supprimer leurs cookies.");
    f.run_workers();
    EXPECT_EQ(status->text().toStdString(), "2 navigateur(s) détecté(s).");
    EXPECT_TRUE(fs::exists(f.root / "tmp/a.tmp"));

    f.dialogs->answer(true);
    press(window);
    EXPECT_EQ(status->text().toStdString(), "Nettoyage en cours…");
    f.run_workers();
    // a.tmp, b.tmp, folder, the planted link, and Firefox's cookies.
    EXPECT_EQ(status->text().toStdString(), "Nettoyage terminé : 5 élément(s) supprimé(s).");
    EXPECT_TRUE(fs::is_empty(f.root / "tmp"));
    EXPECT_TRUE(fs::exists(f.root / "canary/keep.txt"));
    EXPECT_TRUE(fs::exists(home / ".config/chromium/Default/Cookies"));
    EXPECT_FALSE(fs::exists(home / ".mozilla/firefox/abc.default-release/cookies.sqlite"));
    EXPECT_TRUE(fs::is_empty(home / ".local/share/Trash/files"));
    EXPECT_TRUE(fs::is_empty(home / ".local/share/Trash/info"));

    // Nothing ticked: a confirmed run deletes nothing.
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) box->setChecked(false);
    write(f.root / "tmp/new.tmp");
    f.dialogs->answer(true);
    press(window);
    f.run_workers();
    EXPECT_EQ(status->text().toStdString(), "Nettoyage terminé : 0 élément(s) supprimé(s).");
    EXPECT_TRUE(fs::exists(f.root / "tmp/new.tmp"));
}

// A running program's files in the temporary folder stay: what changed in the last hour, a
// folder holding such a file, and a file a process of the user holds open.
TEST(CleanupWindow, TheTemporaryFolderKeepsWhatIsFreshOrHeldOpen) {
    AppFixture f("cleanup_fresh");
    const fs::path tmp = f.root / "tmp";
    const ScopedEnv home_env("HOME", f.root / "home");
    const ScopedEnv tmp_env("TMPDIR", tmp);
    const ScopedEnv data_env("XDG_DATA_HOME", f.root / "home/.local/share");
    const auto now = fs::file_time_type::clock::now();
    for (const char* name : {"old.tmp", "fresh.tmp", "runtime-user/socket.lock", "held.log"}) write(tmp / name);
    for (const char* name : {"old.tmp", "held.log", "runtime-user"}) {
        fs::last_write_time(tmp / name, now - std::chrono::hours(3));
    }
    // Written "now" by the clock of the run, two hours ahead.
    fs::last_write_time(tmp / "fresh.tmp", now + std::chrono::hours(2));
    fs::last_write_time(tmp / "runtime-user/socket.lock", now + std::chrono::hours(2));

    // A child holding held.log open as its input, ended when the test ends.
    const char* sleep_program = fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    const std::string held = (tmp / "held.log").string();
    ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, 0, held.c_str(), O_RDONLY, 0), 0);
    char* argv[] = {const_cast<char*>(sleep_program), const_cast<char*>("60"), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, sleep_program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reap {
        pid_t pid;
        ~Reap() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{child};

    clock_ahead(f);
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_cleanup_tool(app.context());
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) box->setChecked(box->objectName() == "cleanup_temp");
    f.dialogs->answer(true);
    press(window);
    f.run_workers();
    EXPECT_EQ(window->findChild<QLabel*>("cleanup_status")->text().toStdString(),
              "Nettoyage terminé : 1 élément(s) supprimé(s). Conservé(s) : 2 modifié(s) il y a moins d'une heure, "
              "1 ouvert(s) par un programme en cours.");
    EXPECT_FALSE(fs::exists(tmp / "old.tmp"));
    EXPECT_TRUE(fs::exists(tmp / "fresh.tmp"));
    EXPECT_TRUE(fs::exists(tmp / "runtime-user/socket.lock"));
    EXPECT_TRUE(fs::exists(tmp / "held.log"));

    // Once the program ends, its file goes.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    reap.pid = 0;
    f.dialogs->answer(true);
    press(window);
    f.run_workers();
    EXPECT_EQ(window->findChild<QLabel*>("cleanup_status")->text().toStdString(),
              "Nettoyage terminé : 1 élément(s) supprimé(s). Conservé(s) : 2 modifié(s) il y a moins d'une heure.");
    EXPECT_FALSE(fs::exists(tmp / "held.log"));
}

TEST(CleanupWindow, NoBrowserNoBox) {
    AppFixture f("cleanup_none");
    const ScopedEnv home_env("HOME", f.root / "empty home");
    const ScopedEnv config_env("XDG_CONFIG_HOME", f.root / "empty home/.config");
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_cleanup_tool(app.context());
    EXPECT_TRUE(window->findChildren<QCheckBox*>("cleanup_browser").isEmpty());
    EXPECT_EQ(window->findChild<QLabel*>("cleanup_status")->text().toStdString(), "0 navigateur(s) détecté(s).");
    // Asked again: a window of its own.
    QWidget* second = tovrin::gui::open_cleanup_tool(app.context());
    EXPECT_NE(second, window);
    EXPECT_EQ(kit::find_tool_windows(app.context(), "__cleanup__"), (std::vector<QWidget*>{window, second}));
}
#endif

// A ticked box shows a tick on its filled square; an unticked one is an empty square.
TEST(CleanupWindow, ATickedBoxShowsATick) {
    AppFixture f("cleanup_tick");
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_cleanup_tool(app.context());
    f.advance(0);
    auto* box = window->findChild<QCheckBox*>("cleanup_recycle");
    ASSERT_NE(box, nullptr);
    // The square's inside, less its 1 px border, as the box draws it.
    const auto inside = [box] {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        return box->grab(r.adjusted(1, 1, -1, -1)).toImage();
    };
    const auto colours = [](const QImage& image) {
        std::map<QRgb, int> count;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) | 0xff000000u];
        return count;
    };
    const QRgb green = QColor(QString::fromStdString(std::string(tovrin::extra_tools::GREEN))).rgb();
    ASSERT_TRUE(box->isChecked());
    const QImage ticked = inside();
    ASSERT_GE(ticked.width(), 10);
    const auto ticked_colours = colours(ticked);
    const int area = ticked.width() * ticked.height();
    const int green_pixels = ticked_colours.count(green) ? ticked_colours.at(green) : 0;
    EXPECT_GT(green_pixels, area / 2);  // the filled square
    // The tick: dark pixels on it, from the lower left to the upper right.
    int dark = 0;
    QPoint low(area, 0), high(-1, 0);
    for (int y = 0; y < ticked.height(); ++y)
        for (int x = 0; x < ticked.width(); ++x)
            if (QColor(ticked.pixel(x, y)).lightness() < 60) {
                ++dark;
                if (x < low.x()) low = {x, y};
                if (x > high.x()) high = {x, y};
            }
    EXPECT_GE(dark, area / 10);
    EXPECT_LT(dark, area / 2);
    EXPECT_GT(low.y(), high.y());  // its left end lower than its right end

    box->setChecked(false);
    const auto empty = colours(inside());
    EXPECT_EQ(empty.size(), 1u);  // one colour: nothing drawn in it
    EXPECT_EQ(empty.count(green), 0u);
}

// Screenshot for a human to look at, with this machine's browsers: TOVRIN_SHOT_DIR=folder. It
// only opens the window; nothing is cleaned.
TEST(CleanupWindow, Screenshot) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    AppFixture f("cleanup_shot");
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_cleanup_tool(app.context());
    f.advance(0);  // grown to its content
    EXPECT_TRUE(window->grab().save(QString::fromStdString(std::string(dir) + "/cleanup.png")));
}
