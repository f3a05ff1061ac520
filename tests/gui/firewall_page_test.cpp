/*
 * Drives the app's "reseau" firewall page through an AppFixture whose firewall is a FakeFirewall
 * that holds seven canned rules, and checks the listing, status texts, header sorting, refresh,
 * deletion, the folder walk and the page shown when no firewall is given. FirewallScene builds and
 * shows the app on that page. The first visit's read only starts after 20 ms of fixture time and
 * ends when the workers are run, so each test advances time and runs the workers before it looks
 * at the table. The shared port counts reads and records the scripts the page sends, which the
 * tests then check.
 */
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/text/catalog.h"
#include "core/firewall/firewall_feature.h"
#include "fakes/fake_firewall.h"
#include "gui/app_fixture.h"
#include "gui/firewall/firewall_page.h"
#include "gui/widgets/canvas_view.h"

using tovrin::FirewallRule;
using tovrin::gui::CanvasView;
using tovrin::gui::FirewallPage;
using tovrin::testing::AppFixture;
using tovrin::testing::FakeFirewall;

namespace {

// Sets the third field to "Block" and the fifth to "Any" for every rule, so only the name,
// direction, enabled state and program change between the canned rules.
FirewallRule rule(std::string name, std::string direction, std::string enabled, std::string program) {
    return {std::move(name), std::move(direction), "Block", std::move(enabled), "Any", std::move(program)};
}

// The mix covers each case the page tells apart. There are own rules named "Tovrin - Block - ...",
// given OUT before IN for demo and IN before OUT for the other game, plus foreign rules, a
// disabled rule with no program, a NotConfigured rule with direction "Any", and accented paths.
std::vector<FirewallRule> canned_rules() {
    return {
        rule("Bloquer Telemetrie", "Outbound", "True", "C:\\Windows\\System32\\CompatTelRunner.exe"),
        rule("Tovrin - Block - demo - 449181d03e - OUT", "Outbound", "True", "C:\\Games\\demo.exe"),
        rule("Tovrin - Block - demo - 449181d03e - IN", "Inbound", "True", "C:\\Games\\demo.exe"),
        rule("Core Networking - Teredo", "Inbound", "False", ""),
        rule("Tovrin - Block - Jeu d_été - 0ba38de219 - IN", "Inbound", "True", "D:\\Jeux d'été\\Jeu d'été.exe"),
        rule("Tovrin - Block - Jeu d_été - 0ba38de219 - OUT", "Outbound", "True", "D:\\Jeux d'été\\Jeu d'été.exe"),
        rule("Ancienne règle", "Any", "NotConfigured", "C:\\demo.exe"),
    };
}

// Reads the display text of every cell through the view's current model, so after a header click
// the rows come back in the order the view shows.
std::vector<std::vector<std::string>> table_rows(QTreeView* table) {
    std::vector<std::vector<std::string>> rows;
    auto* model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < model->columnCount(); ++c) row.push_back(model->index(r, c).data().toString().toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

// port is declared before f, so it already exists when the constructor body hands it to the
// fixture.
struct FirewallScene {
    // With with_firewall false, f.firewall stays unset and the page must take its no-firewall
    // path. The port is still created but never read.
    explicit FirewallScene(const char* name, bool with_firewall = true) : f(name) {
        if (with_firewall) {
            port->rules = canned_rules();
            f.firewall = port;
        }
        // The firewall is assigned before start(), so the app is built with the fake port in
        // place.
        f.start();
        f.app->resize(1280, 800);
        f.app->show();
        // Showing the page is the first visit, and that visit schedules the read.
        f.app->show_page("reseau");
    }
    // Returns the live page each time it is called, so after a language switch it gives the
    // rebuilt page.
    FirewallPage* page() { return f.app->page_as<FirewallPage>("reseau"); }
    void read() {
        f.advance(20);  // the first visit's read
        f.run_workers();
    }

    // Shared with the fixture, so the tests can read its reads counter and scripts list after the
    // page has used it.
    std::shared_ptr<FakeFirewall> port = std::make_shared<FakeFirewall>();
    AppFixture f;
};

TEST(FirewallPage, ListsCannedRulesOwnFirstAndSortsByHeader) {
    FirewallScene s("firewall_page");
    FirewallPage* page = s.page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->table(), nullptr);
    // The status text is set as soon as the page opens, while the loader label stays empty until
    // the read starts 20 ms later.
    EXPECT_EQ(page->status_label()->text().toStdString(), "Lecture des règles du pare-feu...");
    s.f.advance(20);  // the first visit's read
    EXPECT_EQ(page->loader_label()->text().toStdString(), "◐ Lecture des règles du pare-feu...");
    s.f.advance(140);
    // After 140 ms more, the loader's leading glyph has moved on one frame. The spinner is driven
    // by fixture time, not by the wall clock.
    EXPECT_EQ(page->loader_label()->text().toStdString(), "◓ Lecture des règles du pare-feu...");
    s.f.run_workers();
    EXPECT_EQ(s.port->reads, 1);
    // A finished read clears the loader label entirely.
    EXPECT_EQ(page->loader_label()->text(), QString());
    // Counts all 7 rules, but only 4 distinct programs: CompatTelRunner.exe, C:\Games\demo.exe,
    // the summer game and C:\demo.exe. Teredo has no program, and the IN and OUT rules of one game
    // share one program.
    EXPECT_EQ(page->status_label()->text().toStdString(), "7 règles de blocage – 4 programmes isolés");

    auto* model = page->table()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString("Dossier"));
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("État"));
    const auto rows = table_rows(page->table());
    ASSERT_EQ(rows.size(), 7u);
    using Row = std::vector<std::string>;
    // Own rules come first, and within a game IN comes before OUT whatever order the port gave.
    // The first column is the program's parent folder, and "Inbound" and "True" are shown in
    // French.
    EXPECT_EQ(rows[0], (Row{"Games", "demo.exe", "C:\\Games\\demo.exe", "Entrant", "Règle active",
                            "Tovrin - Block - demo - 449181d03e - IN"}));
    EXPECT_EQ(rows[1][5], "Tovrin - Block - demo - 449181d03e - OUT");
    EXPECT_EQ(rows[2][0], "Jeux d'été");
    EXPECT_EQ(rows[3][5], "Tovrin - Block - Jeu d_été - 0ba38de219 - OUT");
    // A program sitting directly in a drive root has no folder to show, so the column shows "-".
    // "Any" is shown as "Les deux" and "NotConfigured" as "Non configuré".
    EXPECT_EQ(rows[4], (Row{"-", "demo.exe", "C:\\demo.exe", "Les deux", "Non configuré", "Ancienne règle"}));
    EXPECT_EQ(rows[5][5], "Bloquer Telemetrie");
    // A rule with no program sorts last and shows a fixed label in place of the folder, with "-"
    // for both the file and the path.
    EXPECT_EQ(rows[6], (Row{"Règle système sans programme", "-", "-", "Entrant", "Règle inactive",
                            "Core Networking - Teredo"}));
    // Own rules in their own colour, stripes from the palette.
    EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#dbeafe"));
    // Row 4 is the first foreign rule, so it must not get the own-rule colour.
    EXPECT_NE(model->index(4, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#dbeafe"));
    // Neighbouring rows have different backgrounds, which shows the stripes alternate.
    EXPECT_NE(model->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              model->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color());

    // The screenshot is taken only when the variable is set and not empty, so an empty value skips
    // it.
    if (const char* dir = std::getenv("TOVRIN_SHOT_DIR"); dir && *dir) {
        EXPECT_TRUE(s.f.app->grab().save(QString::fromUtf8(dir) + "/firewall_rules.png"));
    }

    // A click on "Trafic" sorts by the shown direction; a second click reverses it.
    auto* header = page->table()->header();
    // The listing's own order shows no arrow; the arrow follows each click.
    EXPECT_TRUE(header->isSortIndicatorShown());
    // Section -1 means no column is sorted: the listing keeps its own order.
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    // Clicks 10 px into the "Trafic" section, at half the header's height.
    const QPoint traffic(header->sectionViewportPosition(3) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, traffic);
    auto sorted = table_rows(page->table());
    // Sorting uses the French text that is shown, not the raw direction, so "Entrant" sorts before
    // "Sortant".
    EXPECT_EQ(sorted.front()[3], "Entrant");
    EXPECT_EQ(sorted.back()[3], "Sortant");
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, traffic);
    sorted = table_rows(page->table());
    EXPECT_EQ(sorted.front()[3], "Sortant");
    EXPECT_EQ(sorted.back()[3], "Entrant");
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Refresh while nothing runs reads again and shows the default order.
    auto* refresh = s.f.app->page("reseau")->findChild<CanvasView*>("refresh");
    ASSERT_NE(refresh, nullptr);
    // The first press starts a read. The second one comes before the workers run, so the page
    // ignores it and reads goes from 1 to 2, not 3.
    QTest::mousePress(refresh, Qt::LeftButton, {}, QPoint(40, 14));
    QTest::mousePress(refresh, Qt::LeftButton, {}, QPoint(40, 14));  // while reading: nothing
    s.f.run_workers();
    EXPECT_EQ(s.port->reads, 2);
    // The same rows as the unsorted listing: the refresh dropped the header sort and went back to
    // the default order.
    EXPECT_EQ(table_rows(page->table()), rows);
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

TEST(FirewallPage, DeleteTakesTheSelectedRuleAndARebuildKeepsTheRules) {
    FirewallScene s("firewall_delete");
    s.read();
    FirewallPage* page = s.page();
    auto* del = s.f.app->page("reseau")->findChild<CanvasView*>("firewall_delete_rule");
    ASSERT_NE(del, nullptr);
    // With no row selected, the delete button asks nothing.
    QTest::mousePress(del, Qt::LeftButton, {}, QPoint(40, 14));  // nothing selected
    EXPECT_TRUE(s.f.dialogs->shown.empty());

    // Row 5 in the default order is the foreign rule "Bloquer Telemetrie".
    page->table()->selectionModel()->select(page->table()->model()->index(5, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Queues a "yes" for the confirmation the delete press is about to ask.
    s.f.dialogs->answer(true);
    QTest::mousePress(del, Qt::LeftButton, {}, QPoint(40, 14));
    ASSERT_EQ(s.port->scripts.size(), 1u);
    // The rule is removed by its display name, and a missing rule is not treated as an error.
    EXPECT_EQ(s.port->scripts[0].text,
              "Remove-NetFirewallRule -DisplayName 'Bloquer Telemetrie' -ErrorAction SilentlyContinue");
    // The row leaves the table without a new read, as the read count checked further down
    // confirms.
    EXPECT_EQ(page->table()->model()->rowCount(), 6);
    EXPECT_EQ(page->status_label()->text().toStdString(), "Règle de pare-feu supprimée");

    // Switching the language rebuilds the page, so it must be fetched again.
    s.f.app->switch_language();
    FirewallPage* rebuilt = s.page();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(s.port->reads, 1);  // the rules kept, not read again
    EXPECT_EQ(rebuilt->table()->model()->rowCount(), 6);
    EXPECT_EQ(rebuilt->table()->model()->headerData(3, Qt::Horizontal).toString(), QString("Traffic"));
    EXPECT_EQ(rebuilt->status_label()->text().toStdString(), "Firewall rule deleted");
    // Row 0 keeps its direction, now shown in English.
    EXPECT_EQ(table_rows(rebuilt->table())[0][3], "Inbound");
}

// The folder walk runs on the task runner, never on the GUI thread; a walk that ends after
// its page was rebuilt asks nothing.
TEST(FirewallPage, FolderWalkRunsOffTheGuiThreadAndDiesWithItsPage) {
    FirewallScene s("firewall_folder");
    s.read();
    // Two executables, one of them in a subfolder: the walk counts both, which gives the 2 in the
    // question.
    const std::filesystem::path folder = s.f.root / "jeux";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "a.exe") << "x";
    std::ofstream(folder / "sub" / "b.exe") << "x";
    const auto press_block_folder = [&s] {
        auto* button = s.f.app->page("reseau")->findChild<CanvasView*>("firewall_block_folder");
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 14));
    };

    // Queues the folder to pick and a "yes" to the block question, in the order the page asks
    // them.
    s.f.dialogs->answer_open(folder);
    s.f.dialogs->answer(true);
    press_block_folder();
    press_block_folder();  // while walking: nothing, not even the folder dialog
    // Only the folder dialog has been shown: the question waits for the walk, and the walk only
    // runs when the workers do.
    ASSERT_EQ(s.f.dialogs->shown.size(), 1u);
    EXPECT_EQ(s.f.dialogs->shown[0].kind, "folder");
    s.f.run_workers();
    ASSERT_EQ(s.f.dialogs->shown.size(), 2u);
    EXPECT_EQ(s.f.dialogs->shown[1].kind, "question");
    EXPECT_NE(s.f.dialogs->shown[1].message.find("Exécutables détectés : 2"), std::string::npos);
    // The "yes" sent exactly one script.
    EXPECT_EQ(s.port->scripts.size(), 1u);

    // No answer is queued for the question this time. The walk is started, then the page is
    // replaced before the walk can finish.
    s.f.dialogs->answer_open(folder);
    press_block_folder();
    s.f.app->switch_language();  // the page is rebuilt before the walk ends
    s.f.run_workers();
    // The old page's finished walk asks nothing, so the folder dialog is still the last one shown
    // and no script is added.
    EXPECT_EQ(s.f.dialogs->shown.back().kind, "folder");
    EXPECT_EQ(s.port->scripts.size(), 1u);

    s.f.dialogs->answer_open(folder);  // the new page walks again
    // The rebuilt page walks again, but a "no" to the question sends no script.
    s.f.dialogs->answer(false);
    press_block_folder();
    s.f.run_workers();
    EXPECT_EQ(s.f.dialogs->shown.back().kind, "question");
    EXPECT_EQ(s.port->scripts.size(), 1u);
}

TEST(FirewallPage, WithoutWindowsFirewallOneLineAndNoAction) {
    FirewallScene s("firewall_linux", false);
    FirewallPage* page = s.page();
    ASSERT_NE(page, nullptr);
    s.read();
    // Without a firewall the page builds no table, only one explanatory label.
    EXPECT_EQ(page->table(), nullptr);
    const auto* only = s.f.app->page("reseau")->findChild<QLabel*>("firewall_windows_only");
    ASSERT_NE(only, nullptr);
    // The French text comes from the catalog under the label's own object name.
    EXPECT_EQ(only->text().toStdString(), tovrin::t(tovrin::Language::fr, "firewall_windows_only"));
    // CanvasView has no meta-object of its own: buttons are told apart by their C++ type.
    for (auto* child : s.f.app->page("reseau")->findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<CanvasView*>(child), nullptr) << child->objectName().toStdString();
    // Well past the first visit's read time, the feature still reports that nothing is loading,
    // because there is nothing to read.
    s.f.advance(3800);
    s.f.run_workers();
    EXPECT_FALSE(s.f.app->context().feature<tovrin::FirewallFeature>().firewall_loading());

    // The rebuilt page keeps the no-firewall label, now in English.
    s.f.app->switch_language();
    const auto* english = s.f.app->page("reseau")->findChild<QLabel*>("firewall_windows_only");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->text().toStdString(),
              "Windows Firewall rules do not exist on this system: nothing to read or block here.");
}

}  // namespace
