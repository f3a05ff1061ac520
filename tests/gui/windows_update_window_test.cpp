// The Windows Update tool window: one at a time, the moving bar during a search, the result
// after, and the open button on both systems.
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/tool_openers.h"
#include "core/tools/windows_update.h"
#include "gui/tools/windows_update_window.h"
#include "platform/platform.h"

using tovrin::Host;
using tovrin::testing::AppFixture;
using tovrin::testing::exited;
namespace tk = tovrin::gui;

namespace {

// The exact argv the fake runner answers for the Linux search: a dist-upgrade simulation that
// takes no lock.
const std::vector<std::string> APT = {"apt-get", "-s", "-o", "Debug::NoLocking=1", "dist-upgrade"};

struct UpdateWindowView {
    // Takes the first window registered under "__windows_update__". When there is none, every
    // other pointer stays null and the tests' ASSERT on window stops them.
    explicit UpdateWindowView(AppFixture& f) : window(tk::find_tool_window(f.app->context(), "__windows_update__")) {
        if (!window) return;
        search = window->findChild<tk::ToolButton*>("wu_search");
        open = window->findChild<tk::ToolButton*>("wu_open");
        progress = window->findChild<QProgressBar*>("wu_progress");
        status = window->findChild<QLabel*>("wu_status");
    }
    // A QProgressBar whose bounds are both 0 shows the busy animation, so this is true only while
    // the bar is in that state.
    bool moving() const { return progress->minimum() == 0 && progress->maximum() == 0; }
    std::string status_text() const { return status->text().toStdString(); }
    // A press at 20,19 inside the button; these tests drive the buttons with a press alone.
    void press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 19)); }

    QWidget* window = nullptr;
    tk::ToolButton *search = nullptr, *open = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;
};

}  // namespace

TEST(WindowsUpdateWindow, EachAskOpensAWindowTheBarMovesWhileSearchingAndTheCountFollows) {
    AppFixture f("wu_linux");
    // Two "Inst" lines and one "Conf" line give the "2 mise(s) à jour" status below.
    f.runner->on(APT, exited(0, "Inst libssl3 [3.0.11] (3.0.13 Debian-Security [amd64])\n"
                                "Inst tzdata [2024a] (2024b Debian [all])\nConf tzdata (2024b Debian [all])\n"));
    auto& app = f.start();
    app.show();
    tovrin::gui::open_windows_update(app.context(), {Host::linux});
    UpdateWindowView w(f);
    ASSERT_NE(w.window, nullptr);
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Tovrin \u2014 Mises à jour du système");
    EXPECT_EQ(w.status_text(), "Aucune action en cours.");
    EXPECT_FALSE(w.moving());
    EXPECT_TRUE(f.runner->calls().empty());  // no search before it is asked for

    // Asked again: a second window beside the first, which goes on below.
    QWidget* second = tovrin::gui::open_windows_update(app.context(), {Host::linux});
    EXPECT_NE(second, w.window);
    // Both windows are listed in opening order. Counting the main window's direct children that
    // are windows gives 2, so each is a top-level child of the main window.
    EXPECT_EQ(tk::find_tool_windows(app.context(), "__windows_update__"), (std::vector<QWidget*>{w.window, second}));
    int windows = 0;
    for (QWidget* child : app.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) windows += child->isWindow();
    EXPECT_EQ(windows, 2);

    w.press(w.search);
    EXPECT_TRUE(w.moving());
    // While the search runs the button is disabled. The second press starts nothing, so after
    // run_workers the runner has seen one call.
    EXPECT_FALSE(w.search->enabled());
    EXPECT_EQ(w.status_text(), "Recherche des mises à jour en cours… Cette opération peut prendre quelques secondes.");
    w.press(w.search);  // disabled: no second search
    f.run_workers();
    EXPECT_EQ(f.runner->calls().size(), 1u);
    EXPECT_FALSE(w.moving());
    EXPECT_TRUE(w.search->enabled());
    EXPECT_EQ(w.status_text(),
              "2 mise(s) à jour disponible(s). Ouvrez le gestionnaire de mises à jour pour les consulter.");

    // A failure comes back as a status line and the button works again.
    f.runner->on(APT, exited(100, "", "E: The package lists are damaged\n"));
    w.press(w.search);
    f.run_workers();
    EXPECT_EQ(w.status_text(), "Vérification indisponible : E: The package lists are damaged");
    EXPECT_TRUE(w.search->enabled());
}

TEST(WindowsUpdateWindow, WindowsSearchAndSettingsPage) {
    AppFixture f("wu_windows");
    // Count 0 in the JSON answer leads to "Windows est à jour."
    f.runner->on(tovrin::extra_tools::windows_update_argv(), exited(0, "{\"Count\":0}"));
    auto& app = f.start();
    app.show();
    tovrin::gui::open_windows_update(app.context(), {Host::windows});
    UpdateWindowView w(f);
    ASSERT_NE(w.window, nullptr);
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Tovrin \u2014 Windows Update");
    w.press(w.search);
    f.run_workers();
    EXPECT_EQ(w.status_text(), "Windows est à jour.");
    w.press(w.open);
    // The settings page is opened through f.opened, not through the runner.
    EXPECT_EQ(f.opened, std::vector<std::string>{"ms-settings:windowsupdate"});
    EXPECT_EQ(w.status_text(), "Windows Update a été ouvert.");
    // A window that closes while its search runs drops the late result.
    w.press(w.search);
    w.window->close();
    f.run_workers();
    EXPECT_EQ(tk::find_tool_window(app.context(), "__windows_update__"), nullptr);
}

#ifndef _WIN32
// PATH as Linux spells it, and the real apt-get of this machine.
TEST(WindowsUpdateWindow, LinuxOpensTheInstalledUpdaterElseNamesTheCommand) {
    AppFixture f("wu_open");
    // PATH is saved, then pointed at an empty temporary folder, so no graphical updater can be
    // found.
    const char* old = std::getenv("PATH");
    const std::string old_path = old ? old : "";
    tovrin::testing::TempDir bin("wu_bin");
    ::setenv("PATH", bin.path().string().c_str(), 1);
    auto& app = f.start();
    app.show();
    tovrin::gui::open_windows_update(app.context(), {Host::linux});
    UpdateWindowView w(f);
    w.press(w.open);
    EXPECT_EQ(w.status_text(), "Aucun gestionnaire de mises à jour graphique installé. Mettez le système à jour avec : "
                               "sudo apt update && sudo apt full-upgrade");
    // When no updater is found, nothing is run; only the command to type is named.
    EXPECT_TRUE(f.runner->calls().empty());

    // A script named update-manager, with owner permissions, makes an updater appear on PATH.
    const auto updater = bin.path() / "update-manager";
    std::ofstream(updater) << "#!/bin/sh\n";
    std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
    f.runner->on({"update-manager"}, exited(0));
    w.press(w.open);
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, std::vector<std::string>{"update-manager"});
    // The updater is launched without waiting for it to exit.
    EXPECT_FALSE(f.runner->calls()[0].waited);
    EXPECT_EQ(w.status_text(), "Le gestionnaire de mises à jour a été ouvert.");
}

// With TOVRIN_SHOT_DIR set: the window after this machine's real apt-get simulation (run
// first by the real runner, its answer then given to the window), saved for a look.
TEST(WindowsUpdateWindow, ScreenshotOfThisMachine) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    AppFixture f("wu_shot");
    tovrin::RunOptions options;
    options.timeout_seconds = 35;
    // The real runner performs the simulation once, with a 35 s limit, and its result becomes the
    // fake runner's answer. The window thus shows this machine's data while run_workers stays
    // under the test's control.
    f.runner->on(APT, tovrin::platform::make_process_runner()->run(APT, options));
    auto& app = f.start();
    app.show();
    tovrin::gui::open_windows_update(app.context(), {Host::linux});
    UpdateWindowView w(f);
    ASSERT_NE(w.window, nullptr);
    f.advance(0);
    w.press(w.search);
    // Lets the moving bar paint before the first capture.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.window->grab().save(QString::fromStdString(std::string(dir) + "/windows_update_searching.png")));
    f.run_workers();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.window->grab().save(QString::fromStdString(std::string(dir) + "/windows_update_result.png")));
    std::printf("status: %s\n", w.status_text().c_str());
}
#endif
