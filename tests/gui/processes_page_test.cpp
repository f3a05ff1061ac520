/*
 * Drives the processes page against a fake process source. The Started fixture loads a synthetic
 * listing, runs the start-up sample and opens the page. Each test then works the table, search
 * box, details panel, action buttons or context menu, and reads back the model, the drawn canvases
 * and the scripted dialogs. Worker tasks run only when the test calls run_workers, so a test can
 * check the state between a click and its outcome. The action-state function is also checked on
 * its own for each selection state.
 */
#include <QApplication>
#include <QHeaderView>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/ports/open_failure.h"
#include "core/processes/process_feature.h"
#include "gui/app_fixture.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/processes/process_actions.h"
#include "gui/processes/process_table_model.h"
#include "gui/processes/processes_page.h"
#include "gui/widgets/canvas_view.h"
#include "helpers/list_probe.h"
#include "platform/platform.h"

using tovrin::testing::AppFixture;
using tovrin::testing::FakeProcessSource;
using tovrin::testing::text_tagged_or_none;

namespace {

// count processes named proc<i>.exe, memory growing with i, PIDs from 100.
tovrin::ProcessListing listing(int count) {
    // Process i gets 4096 × (i + 1) of memory, so the last one is largest; with 600 processes that
    // is PID 699. The first three are renamed so the colour and search tests have known names,
    // which needs a count of at least three.
    std::vector<std::pair<std::string, double>> named;
    for (int i = 0; i < count; ++i) named.push_back({"proc" + std::to_string(i) + ".exe", 4096.0 * (i + 1)});
    named[0].first = "svchost.exe";
    named[1].first = "MicrosoftEdgeUpdate.exe";
    named[2].first = "NVIDIA Share.exe";
    return FakeProcessSource::listing_of(named);
}

struct Started {
    explicit Started(const char* name, int count = 600) : f(name) {
        f.processes->set_listing(listing(count));
        f.start().show();
        f.advance(1300);  // the first sample of the start-up
        // Lets the start-up listing load land before the page is shown.
        f.run_workers();
        f.app->show_page("processus");
        f.advance(20);
        page = f.app->page_as<tovrin::gui::ProcessesPage>("processus");
    }
    tovrin::ProcessFeature& feature() { return f.app->context().feature<tovrin::ProcessFeature>(); }
    // Column 5 of a row's values holds the PID as text.
    std::string pid_at(int row) { return page->model()->values(row)[5].toStdString(); }

    AppFixture f;
    tovrin::gui::ProcessesPage* page = nullptr;
};

// Selects the whole row holding that PID and replaces any selection; the test fails when the PID
// has no row.
void select_pid(Started& s, long long pid) {
    const int row = s.page->model()->row_of(pid);
    ASSERT_GE(row, 0);
    s.page->table()->selectionModel()->select(s.page->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Clicks the middle of a heading section, 6 px below the top of the header viewport.
void click_heading(QTreeView* table, int section) {
    QHeaderView* header = table->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 6));
}

}  // namespace

TEST(ProcessesPage, ShowsAtMostFiveHundredRowsAndTheFullCount) {
    Started s("proc_build");
    ASSERT_NE(s.page, nullptr);
    // Only 500 rows reach the model, while the processes card counts all 600.
    EXPECT_EQ(s.page->model()->rowCount(), 500);
    EXPECT_EQ(s.pid_at(0), "699");  // memory, largest first
    EXPECT_EQ(text_tagged_or_none(s.page->metric_card("processes")->list(), "value"), "600");
    EXPECT_EQ(text_tagged_or_none(s.page->details_canvas()->list(), "hint"),
              "Sélectionne une ligne pour afficher les détails.");
}

TEST(ProcessesPage, AHeadingClickResortsTheTable) {
    Started s("proc_sort", 20);
    // With 20 processes the PIDs run 100–119. The first PID click gives 119 on top and the second
    // gives 100.
    click_heading(s.page->table(), 5);  // PID: descending
    EXPECT_EQ(s.pid_at(0), "119");
    click_heading(s.page->table(), 5);
    EXPECT_EQ(s.pid_at(0), "100");
    click_heading(s.page->table(), 1);  // Name: ascending, lower-cased
    // Lower-cased names sort m before n, p and s, so MicrosoftEdgeUpdate.exe comes first.
    EXPECT_EQ(s.page->model()->values(0)[1].toStdString(), "MicrosoftEdgeUpdate.exe");
}

TEST(ProcessesPage, SearchNarrowsTheRowsAndThePlaceholderFiltersNothing) {
    Started s("proc_search", 40);
    QLineEdit* search = s.page->search_entry();
    EXPECT_TRUE(s.page->search_is_placeholder());
    // Focus goes only to an active window; a display without a window manager (Wine on
    // Xvfb) activates none by itself.
    QApplication::setActiveWindow(search->window());
    search->setFocus();
    QTest::keyClicks(search, "svc");
    // "svc" matches svchost.exe alone among the 40.
    EXPECT_EQ(s.page->model()->rowCount(), 1);
    search->clear();
    QTest::keyClicks(search, "12");  // PIDs 112 and 120..129, and proc12.exe (112)
    EXPECT_EQ(s.page->model()->rowCount(), 11);
    search->clear();
    // Another test program on the same display may have taken the active window meanwhile.
    QApplication::setActiveWindow(search->window());
    s.page->table()->setFocus();  // leaving the empty box puts the placeholder back
    EXPECT_TRUE(s.page->search_is_placeholder());
    EXPECT_EQ(s.page->model()->rowCount(), 40);
}

TEST(ProcessesPage, SelectionFillsTheDetailsAndSurvivesARefresh) {
    Started s("proc_select", 30);
    // Details are keyed by PID and reach the panel once a worker runs; fields left unset show as
    // "-".
    s.f.processes->details[105].path = "/opt/app/proc5.exe";
    s.f.processes->details[105].threads = 7;
    const int row = s.page->model()->row_of(105);
    ASSERT_GE(row, 0);
    s.page->table()->selectionModel()->select(s.page->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The name comes from the row at once; the other values wait for run_workers.
    EXPECT_EQ(text_tagged_or_none(s.page->details_canvas()->list(), "name"), "proc5.exe");
    s.f.run_workers();
    const auto& list = s.page->details_canvas()->list();
    std::vector<std::string> values;
    for (const auto* item : list.with_tag("value")) values.push_back(std::get<tovrin::draw::Text>(item->shape).text);
    // Five values in order: three unset fields as "-", then the thread count 7, then the path.
    EXPECT_EQ(values, (std::vector<std::string>{"-", "-", "-", "7", "/opt/app/proc5.exe"}));
    // A refresh keeps the selection by PID.
    s.feature().load_processes();
    s.f.run_workers();
    const auto selected = s.page->table()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(s.pid_at(selected.first().row()), "105");
    // A protected process is refused through the details panel's button.
    s.feature().selected_process = s.feature().process_rows()[0];
    QTest::mouseClick(s.page->action_button("stop"), Qt::LeftButton);
    ASSERT_FALSE(s.f.dialogs->shown.empty());
    EXPECT_EQ(s.f.dialogs->shown.back().title, "Processus protégé");
}

TEST(ProcessesPage, AnEndedSelectionLeavesTheTableAndTheDetailsPanel) {
    Started s("proc_ended", 30);
    // The CPU column's tooltip mentions "toute la machine".
    EXPECT_NE(s.page->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString().indexOf("toute la machine"), -1);
    const int row = s.page->model()->row_of(105);
    ASSERT_GE(row, 0);
    s.page->table()->selectionModel()->select(s.page->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(text_tagged_or_none(s.page->details_canvas()->list(), "name"), "proc5.exe");
    auto gone = listing(30);
    // Drops entry 5, PID 105, from a fresh listing. After the reload the row, the table selection
    // and the feature's selected process are all gone, and the hint returns.
    gone.entries.erase(gone.entries.begin() + 5);
    s.f.processes->set_listing(gone);
    s.feature().load_processes();
    s.f.run_workers();
    EXPECT_EQ(s.page->model()->row_of(105), -1);
    EXPECT_TRUE(s.page->table()->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(s.feature().selected_process);
    EXPECT_EQ(text_tagged_or_none(s.page->details_canvas()->list(), "hint"),
              "Sélectionne une ligne pour afficher les détails.");
}

// The stop button asks, then leaves the stop (a taskkill waited for) to a worker: the click
// returns before anything is stopped, the table is read again once it is done.
TEST(ProcessesPage, StopRunsOffTheClick) {
    Started s("proc_stop", 30);
    // The button is live only with a row selected in the table.
    const long long pid = s.feature().process_rows()[5].pid;
    select_pid(s, pid);
    // Scripts a yes for the confirmation question.
    s.f.dialogs->answer(true);
    QTest::mouseClick(s.page->action_button("stop"), Qt::LeftButton);
    EXPECT_EQ(s.f.dialogs->shown.back().kind, "question");
    // After the click only the question has been shown; no stop has been recorded yet.
    EXPECT_TRUE(s.f.processes->actions.empty());
    // listings counts the source's reads. The stop's hand-over adds exactly one, once the second
    // run_workers runs it.
    const int listings = s.f.processes->listings;
    s.f.run_workers();  // the stop; its hand-over starts the new reading
    ASSERT_EQ(s.f.processes->actions.size(), 1u);
    // The action is recorded as the pair ("stop", PID as text).
    EXPECT_EQ(s.f.processes->actions[0], (std::pair<std::string, std::string>{"stop", std::to_string(pid)}));
    s.f.run_workers();
    EXPECT_EQ(s.f.processes->listings, listings + 1);
}

TEST(ProcessesPage, TheHomePageListsTheFiveLargestProcesses) {
    // With 12 processes, proc11 down to proc7 have the most memory and are listed largest first.
    // The three renamed processes are the smallest and do not appear.
    Started s("proc_top", 12);
    s.f.app->show_page("accueil");
    auto* canvas = s.f.app->page_as<tovrin::gui::DashboardPage>("accueil")->processes_canvas();
    std::vector<std::string> names;
    for (const auto* item : canvas->list().with_tag("name")) names.push_back(std::get<tovrin::draw::Text>(item->shape).text);
    EXPECT_EQ(names, (std::vector<std::string>{"proc11.exe", "proc10.exe", "proc9.exe", "proc8.exe", "proc7.exe"}));
    EXPECT_TRUE(canvas->list().with_tag("ready").empty());
}

// Screenshots for a human to look at: TOVRIN_SHOT_DIR=folder runs it.
TEST(ProcessesPage, Screenshots) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    Started s("proc_shots", 180);
    s.f.app->resize(1600, 900);
    auto cpu_listing = listing(180);
    // Two CPUs and zeroed CPU seconds make each sample add a known amount per process.
    cpu_listing.cpu_count = 2;
    for (auto& e : cpu_listing.entries) e.cpu_seconds = 0;
    std::uint64_t idle = 0, total = 0;
    // Samples 10 s apart, each process using its own share, the machine's load moving.
    auto sample = [&](int k) {
        cpu_listing.wall_seconds = 10.0 * k;
        for (std::size_t i = 0; i < cpu_listing.entries.size(); ++i)
            *cpu_listing.entries[i].cpu_seconds += 0.05 * static_cast<double>((i * 7) % 41);
        s.f.processes->set_listing(cpu_listing);
        total += 1000;
        // Busy time per sample is 300 + 250·sin(k/4) out of 1000, swinging between 50 and 550;
        // idle gets the rest.
        idle += 1000 - static_cast<std::uint64_t>(300 + 250 * std::sin(k / 4.0));
        s.f.metrics->set_times(idle, total);
        s.f.advance(500);
        s.feature().load_processes();
        s.f.run_workers();
    };
    // Thirty-nine samples build the history, then one more is taken per theme.
    for (int k = 1; k < 40; ++k) sample(k);
    for (int theme = 0; theme < 2; ++theme) {
        sample(40 + theme);
        s.f.app->show_page("processus");
        s.f.advance(20);
        s.page = s.f.app->page_as<tovrin::gui::ProcessesPage>("processus");
        if (theme == 0) click_heading(s.page->table(), 2);  // CPU, descending; the order survives the switch
        const long long pid = s.page->model()->row_at(2)->pid;
        // Makes up details for the row-2 process before selecting it, so the panel shows every
        // field.
        s.f.processes->details[pid] = {.pid = pid, .name = "proc", .path = "/usr/lib/app/bin/" + s.page->model()->row_at(2)->name,
                                       .publisher = "app-package", .signature = "-", .runtime = "0d 2h 14m", .threads = 9};
        s.page->table()->selectionModel()->select(s.page->model()->index(2, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        s.f.run_workers();
        QCoreApplication::processEvents();
        const std::string name = theme == 0 ? "dark" : "light";
        EXPECT_TRUE(s.f.app->grab().save(QString::fromStdString(std::string(dir) + "/processes_" + name + ".png")));
        s.f.app->show_page("accueil");
        QCoreApplication::processEvents();
        EXPECT_TRUE(s.f.app->grab().save(QString::fromStdString(std::string(dir) + "/home_" + name + ".png")));
        // The theme is switched only after the dark shots, so the second pass is the light one.
        if (theme == 0) s.f.app->switch_theme();
    }
}

TEST(ProcessesPage, RowColoursAndTheMenuOnlyOverARow) {
    // Four processes: PID 100 svchost.exe, 101 MicrosoftEdgeUpdate.exe, 102 NVIDIA Share.exe and
    // 103 proc3.exe.
    Started s("proc_rows", 4);
    auto* model = s.page->model();
    auto colour = [&](long long pid, int role) {
        return model->data(model->index(model->row_of(pid), 1), role).value<QBrush>().color().name().toStdString();
    };
    EXPECT_EQ(colour(101, Qt::ForegroundRole), "#dbeafe");  // MicrosoftEdgeUpdate.exe: Windows
    EXPECT_EQ(colour(102, Qt::ForegroundRole), "#ede9fe");  // NVIDIA Share.exe
    EXPECT_EQ(colour(103, Qt::ForegroundRole), "#f9fafb");  // the palette's text
    // Keeps row 103's background without hover, to check that clearing the hover restores it.
    const std::string stripe = colour(103, Qt::BackgroundRole);
    model->set_hover(model->row_of(103));
    EXPECT_EQ(colour(103, Qt::BackgroundRole), "#273141");
    EXPECT_EQ(colour(103, Qt::ForegroundRole), "#f8fafc");
    model->set_hover(std::nullopt);
    EXPECT_EQ(colour(103, Qt::BackgroundRole), stripe);

    // Empty space below the last row: no menu, no selection.
    const QRect last = s.page->table()->visualRect(model->index(3, 0));
    s.page->show_process_menu(QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_FALSE(s.page->menu()->isVisible());
    EXPECT_FALSE(s.feature().selected_process);
    s.page->show_process_menu(last.center());
    EXPECT_TRUE(s.page->menu()->isVisible());
    ASSERT_TRUE(s.feature().selected_process);
    EXPECT_EQ(s.feature().selected_process->pid, model->row_at(3)->pid);
    s.page->menu()->hide();
}

TEST(ProcessActions, WhatAppliesToEachSelectionState) {
    using tovrin::gui::ProcessActionStates;
    struct Case {
        tovrin::gui::ProcessSelectionState selection;
        ProcessActionStates expected;
    };
    // Each selection reads selected, suspended, path known. A suspended or path flag without a
    // selected row enables nothing.
    const Case cases[] = {
        {{false, false, false}, {false, false, false, false, false}},  // nothing selected
        {{false, true, true}, {false, false, false, false, false}},    // a stale state without a row
        {{true, false, false}, {true, true, false, false, false}},     // running, path not known yet
        {{true, false, true}, {true, true, false, true, true}},
        {{true, true, true}, {true, false, true, true, true}},         // suspended here: only resume
    };
    for (const Case& c : cases) {
        const auto got = tovrin::gui::process_action_states(c.selection);
        // Every key is compared, and a failure prints the selection that produced it.
        for (const char* key : {"stop", "suspend", "resume", "open_folder", "copy_path"})
            EXPECT_EQ(got.enabled(key), c.expected.enabled(key))
                << key << " selected=" << c.selection.selected << " suspended=" << c.selection.suspended
                << " path=" << c.selection.path_known;
    }
}

TEST(ProcessesPage, TheButtonsAndTheMenuFollowTheSelection) {
    Started s("proc_buttons", 30);
    auto enabled = [&](const char* key) { return s.page->action_button(key)->isEnabled(); };
    auto menu_enabled = [&](const char* key) {
        for (QAction* a : s.page->menu()->actions())
            if (a->objectName() == key) return a->isEnabled();
        ADD_FAILURE() << key;
        return false;
    };
    // With no selection, all five buttons start disabled.
    for (const char* key : {"stop", "suspend", "resume", "open_folder", "copy_path"}) EXPECT_FALSE(enabled(key)) << key;
    // A click on a disabled button does nothing.
    QTest::mouseClick(s.page->action_button("stop"), Qt::LeftButton);
    EXPECT_TRUE(s.f.dialogs->shown.empty());

    s.f.processes->details[105].path = "/opt/app/proc5.exe";
    select_pid(s, 105);
    EXPECT_TRUE(enabled("stop"));
    EXPECT_TRUE(enabled("suspend"));
    EXPECT_FALSE(enabled("resume"));
    EXPECT_FALSE(enabled("open_folder"));  // the path comes with the details
    s.f.run_workers();
    EXPECT_TRUE(enabled("open_folder"));
    EXPECT_TRUE(enabled("copy_path"));

    s.f.dialogs->answer(true);
    // A confirmed suspend takes effect without run_workers. The buttons swap suspend for resume at
    // once, and the menu shown over the row mirrors them.
    QTest::mouseClick(s.page->action_button("suspend"), Qt::LeftButton);
    ASSERT_TRUE(s.feature().selected_process_suspended());
    EXPECT_FALSE(enabled("suspend"));
    EXPECT_TRUE(enabled("resume"));
    const int row = s.page->model()->row_of(105);
    s.page->show_process_menu(s.page->table()->visualRect(s.page->model()->index(row, 1)).center());
    EXPECT_FALSE(menu_enabled("suspend"));
    EXPECT_TRUE(menu_enabled("resume"));
    EXPECT_TRUE(menu_enabled("stop"));
    EXPECT_TRUE(menu_enabled("open_folder"));
    s.page->menu()->hide();

    // No file manager: the folder button says what to install.
    s.f.processes->opens = false;
    QTest::mouseClick(s.page->action_button("open_folder"), Qt::LeftButton);
    ASSERT_FALSE(s.f.dialogs->shown.empty());
    EXPECT_EQ(s.f.dialogs->shown.back().kind, "warning");
    EXPECT_EQ(s.f.dialogs->shown.back().message,
              tovrin::open_failure_text(tovrin::Language::fr, tovrin::platform::host(), tovrin::OpenTarget::folder));
}

TEST(ProcessesPage, ASearchWithoutMatchSaysSo) {
    // The French text trims the search term and wraps it in guillemets; the English one uses curly
    // quotes.
    EXPECT_EQ(tovrin::gui::no_process_match_text(tovrin::Language::fr, " zzz "),
              "Aucun processus ne correspond à « zzz ».");
    EXPECT_EQ(tovrin::gui::no_process_match_text(tovrin::Language::en, "zzz"), "No process matches \u201czzz\u201d.");

    Started s("proc_no_match", 20);
    QLineEdit* search = s.page->search_entry();
    // The no-match line starts hidden, appears with its text when no row is left, and hides again
    // once a search matches.
    EXPECT_TRUE(s.page->no_match_line()->isHidden());
    QApplication::setActiveWindow(search->window());
    search->setFocus();
    QTest::keyClicks(search, "nothing-like-it");
    EXPECT_EQ(s.page->model()->rowCount(), 0);
    EXPECT_FALSE(s.page->no_match_line()->isHidden());
    EXPECT_EQ(s.page->no_match_line()->text().toStdString(), "Aucun processus ne correspond à « nothing-like-it ».");
    search->clear();
    QTest::keyClicks(search, "svc");
    EXPECT_EQ(s.page->model()->rowCount(), 1);
    EXPECT_TRUE(s.page->no_match_line()->isHidden());
}
