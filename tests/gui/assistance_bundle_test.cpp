// The Assistance page's support bundle button, with a fake of the reports and a target folder
// of the test's own.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/bundle/support_bundle.h"
#include "core/look/geometry.h"
#include "helpers/temp_dir.h"
#include "zip/zip_archive.h"

namespace {

using tovrin::ArchiveFile;
using tovrin::testing::AppFixture;
using tovrin::testing::TempDir;

// Lists only the direct entries of folder that end in ".zip", sorted by path, so the tests can
// take back() as the latest bundle; because the error_code overload is used, a missing or
// unreadable folder yields an empty list rather than an exception.
std::vector<std::filesystem::path> zips_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".zip") found.push_back(entry.path());
    std::sort(found.begin(), found.end());  // the names end in the time
    return found;
}

// The fixture leaves support_files empty by default, so the page is expected to build no button
// named "support_bundle" at all.
TEST(AssistanceBundle, NoReportsNoButton) {
    AppFixture f("bundle_none");
    auto& w = f.start();
    w.show_page("assistance");
    EXPECT_EQ(w.page("assistance")->findChild<QPushButton*>("support_bundle"), nullptr);
}

// Runs two rounds on one page: round 0 in French, then switch_language() and round 1 in English,
// and each round must add exactly one zip to the Desktop folder.
TEST(AssistanceBundle, ClickGathersOnAWorkerShowsProgressWritesTheZipAndShowsItsFolder) {
    TempDir home("home");
    std::filesystem::create_directories(home / "Desktop");
    AppFixture f("bundle_click");
    f.support_folder = home / "Desktop";
    QLabel* status = nullptr;
    QPushButton* button = nullptr;
    std::string seen_while_gathering;
    bool enabled_while_gathering = true;
    // Runs inside run_workers(): it reports a step, lets the fixture deliver that step to the
    // page, then records the status text and button state as they are mid-gathering; status and
    // button are captured by reference and reassigned each round before the click, so they point
    // at the current round's widgets.
    f.support_files = [&](const std::function<void(const std::string&)>& progress) {
        progress("processes");
        f.advance(0);  // the page shows the step meanwhile
        seen_while_gathering = status->text().toStdString();
        enabled_while_gathering = button->isEnabled();
        return std::vector<ArchiveFile>{{"report.txt", "Computer: PC\n"}, {"processes.json", "[]"}};
    };
    auto& w = f.start();
    for (int round = 0; round < 2; ++round) {
        const bool fr = round == 0;
        w.show_page("assistance");
        QWidget* page = w.page("assistance");
        button = page->findChild<QPushButton*>("support_bundle");
        status = page->findChild<QLabel*>("support_bundle_status");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(button->text().toStdString(), fr ? "Créer un dossier d'assistance" : "Create a support bundle");
        EXPECT_EQ(button->accessibleName(), button->text());
        EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

        // Cleared so that each round checks only the single "show the folder" action caused by
        // this click.
        f.processes->actions.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isEnabled());
        // Before the workers run, the count must still equal the earlier rounds' total (0, then
        // 1): the click alone writes nothing.
        EXPECT_EQ(zips_in(home / "Desktop").size(), std::size_t(round)) << "nothing is written on the GUI thread";
        f.run_workers();
        EXPECT_EQ(seen_while_gathering, fr ? "Collecte : processus…" : "Gathering: processes…");
        EXPECT_FALSE(enabled_while_gathering);
        EXPECT_TRUE(button->isEnabled());

        const auto written = zips_in(home / "Desktop");
        ASSERT_EQ(written.size(), std::size_t(round + 1));
        const auto back = tovrin::zip::read_archive(tovrin::testing::read_file(written.back()));
        ASSERT_TRUE(back.ok()) << back.error;
        std::vector<std::string> names;
        for (const auto& entry : back.entries) names.push_back(entry.name);
        EXPECT_EQ(names, tovrin::support_bundle_names());
        EXPECT_EQ(back.entries[0].contents, "Computer: PC\n");
        const std::string file = written.back().filename().string();
        // The fixture's SteppingClock fixes the day and the hour while minutes and seconds step on
        // every call, so only the prefix up to the hour is stable.
        EXPECT_TRUE(file.starts_with("tovrin-support-PC-20261215-10")) << file;
        EXPECT_NE(status->text().toStdString().find(file), std::string::npos) << status->text().toStdString();
        ASSERT_EQ(f.processes->actions.size(), 1u);
        // The one recorded process action must target the zip just written, which is the newest
        // entry in the sorted list.
        EXPECT_EQ(std::filesystem::path(f.processes->actions[0].second), written.back());
        if (round == 0) w.switch_language();
    }
}

// Two failures in turn: a gathering that throws, then a write into a folder that does not exist;
// after each one the button is enabled again and no folder is shown.
TEST(AssistanceBundle, FailuresSayWhyInOneLineAndTheButtonComesBack) {
    TempDir home("home");
    AppFixture f("bundle_fail");
    // A folder that is not there: the write has nowhere to go.
    f.support_folder = home / "gone";
    bool fail_gathering = true;
    f.support_files = [&](const std::function<void(const std::string&)>&) {
        // The exception's message is expected verbatim after the localized prefix in the status
        // label.
        if (fail_gathering) throw std::runtime_error("the report timed out");
        return std::vector<ArchiveFile>{};
    };
    auto& w = f.start();
    w.show_page("assistance");
    QWidget* page = w.page("assistance");
    auto* button = page->findChild<QPushButton*>("support_bundle");
    auto* status = page->findChild<QLabel*>("support_bundle_status");
    ASSERT_NE(button, nullptr);

    QTest::mouseClick(button, Qt::LeftButton);
    f.run_workers();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(status->text().toStdString(), "Le dossier d'assistance n’a pas pu être créé : the report timed out");

    // Gathering now succeeds with no files, so the failure comes from the missing target folder;
    // its reason text is not fixed here, so only the prefix and the single-line rule are checked.
    fail_gathering = false;
    QTest::mouseClick(button, Qt::LeftButton);
    f.run_workers();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(status->text().startsWith("Le dossier d'assistance n’a pas pu être créé : "))
        << status->text().toStdString();
    EXPECT_FALSE(status->text().contains('\n'));
    EXPECT_TRUE(f.processes->actions.empty()) << "no folder is shown for a bundle that is not there";
}

// The smallest windows a screen allows: the row keeps its button whole, in both languages.
TEST(AssistanceBundle, RowFitsTheSmallestWindow) {
    // A fresh fixture for each screen size; window_geometry_in gives the minimum window size for
    // that screen, and the window is shrunk to exactly that minimum.
    for (const QSize size : {QSize(1180, 730), QSize(960, 540)}) {
        AppFixture f("bundle_small");
        f.support_files = [](const std::function<void(const std::string&)>&) { return std::vector<ArchiveFile>{}; };
        auto& w = f.start();
        const auto p = tovrin::window_geometry_in(0, 0, size.width(), size.height());
        w.show();
        w.setMinimumSize(p.min_width, p.min_height);
        w.resize(p.min_width, p.min_height);
        // Round 0 checks the French layout; switch_language() then makes round 1 check the English
        // one with the same size.
        for (int round = 0; round < 2; ++round) {
            w.show_page("assistance");
            QCoreApplication::processEvents();
            QWidget* page = w.page("assistance");
            auto* row = page->findChild<QWidget*>("support_bundle_row");
            auto* button = page->findChild<QPushButton*>("support_bundle");
            ASSERT_NE(row, nullptr);
            ASSERT_NE(button, nullptr);
            EXPECT_GE(page->width(), page->minimumSizeHint().width());
            EXPECT_GE(page->height(), page->minimumSizeHint().height());
            // The row must lie inside its parent, the button inside the row, and the button must
            // be at least as wide as its size hint.
            EXPECT_TRUE(row->parentWidget()->rect().contains(row->geometry()));
            EXPECT_TRUE(row->rect().contains(button->geometry()));
            EXPECT_GE(button->width(), button->sizeHint().width()) << "the text is not cut";
            if (round == 0) w.switch_language();
        }
    }
}

// With TOVRIN_SHOT_DIR set: the row in both themes at the smallest window, after a bundle.
TEST(Screenshots, AssistanceBundleRow) {
    // Without the variable the test is skipped, so ordinary runs write no images.
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    TempDir home("home");
    AppFixture f("bundle_shots");
    f.support_folder = home.path();
    f.support_files = [](const std::function<void(const std::string&)>&) {
        return std::vector<ArchiveFile>{{"report.txt", "x"}};
    };
    auto& w = f.start();
    const auto p = tovrin::window_geometry_in(0, 0, 960, 540);
    w.show();
    w.setMinimumSize(p.min_width, p.min_height);
    w.resize(p.min_width, p.min_height);
    // Theme 0 is the starting dark theme; after its shot switch_theme() makes theme 1 the light
    // one, matching the file names.
    for (int theme = 0; theme < 2; ++theme) {
        w.show_page("assistance");
        auto* button = w.page("assistance")->findChild<QPushButton*>("support_bundle");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        f.run_workers();
        // findChild returns null when there is no such scroll area, and the scroll step is then
        // skipped.
        if (auto* scroller = w.findChild<QScrollArea*>("scroll_assistance")) scroller->ensureWidgetVisible(button);
        QCoreApplication::processEvents();
        const std::string name = std::string(dir) + "/assistance_bundle_" + (theme == 0 ? "dark" : "light") + ".png";
        EXPECT_TRUE(w.grab().save(QString::fromStdString(name)));
        if (theme == 0) w.switch_theme();
    }
}

}  // namespace
