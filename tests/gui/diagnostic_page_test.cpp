/*
 * Tests the health page ("sante") against a fake registry that holds a chosen set of component and
 * UAC entries. open_diagnostic lets the start-up quiet run and its worker finish before showing
 * the page, so each test finds the results already collected. The tests then read the texts and
 * shapes in each row canvas's display list, and check what clicks, a refresh, refused consent, a
 * language or theme switch, and a machine without those entries do to the rows and to the task and
 * runner fakes.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/diagnostic/diagnostic_feature.h"
#include "fakes/fake_registry.h"
#include "gui/app_fixture.h"
#include "gui/diagnostic/diagnostic_page.h"
#include "gui/widgets/canvas_view.h"

using tovrin::gui::CanvasView;
using tovrin::gui::DiagnosticPage;
using tovrin::testing::AppFixture;
using tovrin::testing::FakeRegistry;

namespace {

// The key under which windows_machine stores EnableLUA, the value the UAC card's state follows in
// these tests.
const std::string POLICIES = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// With enable_lua at 1 the card reads "Actif"; with 0 it reads "UAC protection off" once in
// English. The runtime key and the two uninstall entries give rows 12, 9 and 5 their installed
// versions, and any row with no entry shows as still to install.
std::shared_ptr<FakeRegistry> windows_machine(std::uint64_t enable_lua = 1) {
    auto reg = std::make_shared<FakeRegistry>();
    reg->set("SOFTWARE\\Microsoft\\DirectX", "Version", std::string("4.09.00.0904"));
    reg->set(POLICIES, "EnableLUA", enable_lua);
    const std::string rt = "SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x64";
    reg->set(rt, "Installed", std::uint64_t{1});
    reg->set(rt, "Version", std::string("v14.40.33810.00"));
    const std::string un = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{2013}";
    reg->set(un, "DisplayName", std::string("Microsoft Visual C++ 2013 Redistributable (x86) - 12.0.30501"));
    reg->set(un, "DisplayVersion", std::string("12.0.30501.0"));
    const std::string un2 = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{2010}";
    reg->set(un2, "DisplayName", std::string("Microsoft Visual C++ 2010  x86 Redistributable - 10.0.40219"));
    reg->set(un2, "DisplayVersion", std::string("10.0.40219"));
    return reg;
}

// Every Text shape's string, in list order; other shapes are skipped, and has_text needs an exact
// match with one of them.
std::vector<std::string> texts(const tovrin::draw::DisplayList& list) {
    std::vector<std::string> out;
    for (const auto& item : list.items())
        if (const auto* t = std::get_if<tovrin::draw::Text>(&item.shape)) out.push_back(t->text);
    return out;
}

bool has_text(const tovrin::draw::DisplayList& list, const std::string& text) {
    const auto all = texts(list);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// With TOVRIN_SHOT_DIR set, the window is saved there for a look by eye.
void save_shot(QWidget& window, const char* name) {
    // Unset or empty means no screenshot. The file name is joined to the folder with a plain "/".
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir || !*dir) return;
    window.grab().save(QString::fromUtf8(dir) + "/" + name);
}

// The order matters: the window is shown and 850 ms advanced so the quiet run's timer fires, its
// worker is run, and only then is the page shown, so the visit draws results instead of starting a
// run. Callers use the returned pointer, since the page may have been rebuilt.
DiagnosticPage* open_diagnostic(AppFixture& f) {
    f.app->resize(1280, 800);
    f.app->show();
    f.advance(850);  // the quiet run
    f.run_workers();
    f.app->show_page("sante");
    f.advance(20);
    QCoreApplication::processEvents();
    return f.app->page_as<DiagnosticPage>("sante");
}

}  // namespace

TEST(DiagnosticPage, RowsFromTheRegistryAfterTheQuietRun) {
    AppFixture f("diag_rows");
    f.registry = windows_machine();
    f.start();
    auto* page = f.app->page_as<DiagnosticPage>("sante");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->status_text(), nullptr);
    // Before the quiet run has finished, the page holds only the waiting text.
    EXPECT_EQ(page->status_text()->text().toStdString(), "Lecture des informations système...");

    page = open_diagnostic(f);
    ASSERT_EQ(page->rows().size(), 13u);
    ASSERT_NE(page->uac_card(), nullptr);
    ASSERT_NE(page->install_all_button(), nullptr);
    ASSERT_NE(page->refresh_button(), nullptr);
    EXPECT_EQ(f.tasks->waiting(), 0u);  // the visit drew the results, it started no run

    const auto& directx = page->rows()[0]->list();
    EXPECT_TRUE(has_text(directx, "DirectX"));
    EXPECT_TRUE(has_text(directx, "Installé - 4.09.00.0904"));
    EXPECT_TRUE(has_text(directx, "Télécharger"));
    const auto& vc2013 = page->rows()[9]->list();
    EXPECT_TRUE(has_text(vc2013, "Visual C++ 2013 x86"));
    EXPECT_TRUE(has_text(vc2013, "Mise à jour disponible - 12.0.30501.0  ->  12.0.40664.0"));
    EXPECT_TRUE(has_text(vc2013, "Mettre à jour"));
    // "!" marks the row with an update available; the tick mark on row 12 marks an installed one.
    EXPECT_TRUE(has_text(vc2013, "!"));
    EXPECT_TRUE(has_text(page->rows()[12]->list(), "Installé - v14.40.33810.00"));
    EXPECT_TRUE(has_text(page->rows()[12]->list(), "\u2713"));
    // Row 1 has no registry entry, so its state and its version both read "À installer".
    EXPECT_TRUE(has_text(page->rows()[1]->list(), "À installer - À installer"));

    const auto& uac = page->uac_card()->list();
    EXPECT_TRUE(has_text(uac, "UAC Windows"));
    EXPECT_TRUE(has_text(uac, "Actif"));
    EXPECT_TRUE(has_text(uac, "Désactiver l’UAC"));
    EXPECT_TRUE(has_text(uac, "Activer l’UAC"));
    save_shot(*f.app, "diagnostic_windows_fr.png");
}

TEST(DiagnosticPage, RowClickWithTheInstallerMissingWarnsWithThePath) {
    AppFixture f("diag_click");
    f.registry = windows_machine();
    f.start();
    auto* page = open_diagnostic(f);
    ASSERT_EQ(page->rows().size(), 13u);
    CanvasView* row = page->rows()[5];  // Visual C++ 2010 x86, whose state is good
    ASSERT_EQ(row->objectName().toStdString(), "Visual C++ 2010 x86");
    // A click inside a row whose state is good still goes to the installer; no file exists under
    // the fixture's runtimes folder, so a warning names the path and nothing is run.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 20));
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "warning");
    EXPECT_EQ(f.dialogs->shown[0].title, "Installeur Visual C++ introuvable");
    // The u8string is copied through its iterators so that the comparison works whether its
    // characters are char or char8_t.
    const auto expected = (f.root / "runtimes" / "vcredist2010_x86.exe").u8string();
    EXPECT_EQ(f.dialogs->shown[0].message, "Tovrin ne trouve pas Visual C++ 2010 x86.\n\nChemin attendu :\n" +
                                               std::string(expected.begin(), expected.end()));
    EXPECT_TRUE(f.runner->calls().empty());
}

TEST(DiagnosticPage, RefreshTwiceQuicklyStartsOneRun) {
    AppFixture f("diag_refresh");
    f.registry = windows_machine();
    f.start();
    auto* page = open_diagnostic(f);
    // The press alone starts the refresh; the content is replaced at once by the waiting text.
    QTest::mousePress(page->refresh_button(), Qt::LeftButton, {}, QPoint(20, 14));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.tasks->waiting(), 1u);
    ASSERT_NE(page->status_text(), nullptr);
    EXPECT_EQ(page->status_text()->text().toStdString(), "Lecture des informations système...");
    // Flushing the deferred deletions removes the old content, so the button accessor then returns
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->refresh_button(), nullptr);  // the waiting text replaced the content
    // A second refresh while a run waits adds no task: the count stays at one.
    f.app->context().feature<tovrin::DiagnosticFeature>().refresh_system_status();
    EXPECT_EQ(f.tasks->waiting(), 1u);
    f.run_workers();
    EXPECT_EQ(page->rows().size(), 13u);
}

TEST(DiagnosticPage, RefusedConsentLeavesTheUacCardOnItsRealState) {
    AppFixture f("diag_uac");
    f.registry = windows_machine(1);
    f.start();
    auto* page = open_diagnostic(f);
    // Start-up work of the other pages (the first process sample) done and out of the way.
    f.advance(4000);
    f.run_workers();
    // The launcher starts; the user then refuses the prompt, so the registry stays as it was.
    tovrin::ElevationHost host;
    // The exact argv the runner expects: the UAC command for turning it off, started elevated
    // through the system PowerShell path. The runner is told it exits with 0, yet nothing writes
    // the fake registry.
    const auto argv = tovrin::elevated_start_argv(tovrin::uac_command(false), false,
                                                  tovrin::system_powershell_path(host.system_root));
    f.runner->on(argv, tovrin::testing::exited(0));
    f.dialogs->answer(true);
    CanvasView* card = page->uac_card();
    const int w = card->width();
    // The point is measured from the card's right edge, so it stays on the control whatever the
    // window's width. The confirmation is answered yes beforehand.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(w - 174, 35));  // "off"
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, argv);
    // After 2500 ms a re-read waits on a worker; once it has run, the card shows the registry's
    // unchanged value, 1, as "Actif".
    f.advance(2500);
    EXPECT_EQ(f.tasks->waiting(), 1u);
    f.run_workers();
    ASSERT_NE(page->uac_card(), nullptr);
    EXPECT_TRUE(has_text(page->uac_card()->list(), "Actif"));
}

TEST(DiagnosticPage, LanguageSwitchDrawsTheCachedRowsInEnglish) {
    AppFixture f("diag_lang");
    // With EnableLUA at 0, the card shows UAC as off.
    f.registry = windows_machine(0);
    f.start();
    open_diagnostic(f);
    f.app->switch_language();
    f.advance(20);
    auto* page = f.app->page_as<DiagnosticPage>("sante");
    ASSERT_EQ(page->rows().size(), 13u);
    // No task waits: the language switch redraws the cached results without reading again.
    EXPECT_EQ(f.tasks->waiting(), 0u);
    EXPECT_TRUE(has_text(page->rows()[0]->list(), "Installed - 4.09.00.0904"));
    EXPECT_TRUE(has_text(page->uac_card()->list(), "UAC protection off"));
    save_shot(*f.app, "diagnostic_windows_en.png");
}

TEST(DiagnosticPage, WithoutWindowsComponentsOneLineAndNothingStarted) {
    AppFixture f("diag_linux");
    f.start();
    auto* page = open_diagnostic(f);
    ASSERT_NE(page, nullptr);
    // No registry is given here, so the page has no status frame, no card and no rows, only the
    // text.
    EXPECT_EQ(page->status_frame(), nullptr);
    EXPECT_EQ(page->uac_card(), nullptr);
    EXPECT_TRUE(page->rows().empty());
    EXPECT_EQ(page->install_all_button(), nullptr);
    EXPECT_EQ(page->refresh_button(), nullptr);
    ASSERT_NE(page->status_text(), nullptr);
    EXPECT_EQ(page->status_text()->text().toStdString(),
              "Ces vérifications portent sur des composants de Windows (DirectX, Visual C++, UAC) : elles ne "
              "s’appliquent pas à ce système.");
    // No canvas at all: no rows, no UAC card, no buttons (CanvasView has no meta-object of its own).
    for (QWidget* child : f.app->page("sante")->findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<CanvasView*>(child), nullptr) << child->objectName().toStdString();
    EXPECT_EQ(f.tasks->waiting(), 0u);
    EXPECT_TRUE(f.runner->calls().empty());
    save_shot(*f.app, "diagnostic_linux_fr.png");
    f.app->switch_language();
    // The page is fetched again after the language switch, and the check is made on the page that
    // comes back.
    page = f.app->page_as<DiagnosticPage>("sante");
    EXPECT_EQ(page->status_text()->text().toStdString(),
              "These checks concern Windows components (DirectX, Visual C++, UAC): they do not apply to this system.");
}

TEST(DiagnosticPage, LightThemeRedrawsMarksInItsPalette) {
    AppFixture f("diag_light");
    f.registry = windows_machine();
    f.start();
    open_diagnostic(f);
    f.app->switch_theme();
    f.advance(20);
    auto* page = f.app->page_as<DiagnosticPage>("sante");
    ASSERT_EQ(page->rows().size(), 13u);
    // The fill of the first Oval in the list, or an empty string when the list has none.
    auto circle = [](const tovrin::draw::DisplayList& list) {
        for (const auto& item : list.items())
            if (const auto* o = std::get_if<tovrin::draw::Oval>(&item.shape)) return o->fill;
        return std::string();
    };
    EXPECT_EQ(circle(page->rows()[0]->list()), tovrin::palette_color(tovrin::LIGHT_COLORS, "good"));
    EXPECT_EQ(circle(page->rows()[1]->list()), tovrin::palette_color(tovrin::LIGHT_COLORS, "warn"));
    // This guards the checks around it: if the light and dark warn colours were equal, marks left
    // in the dark palette would pass unnoticed.
    EXPECT_NE(tovrin::palette_color(tovrin::LIGHT_COLORS, "warn"), tovrin::palette_color(tovrin::DARK_COLORS, "warn"));
    EXPECT_EQ(circle(page->uac_card()->list()), tovrin::palette_color(tovrin::LIGHT_COLORS, "warn"));
    save_shot(*f.app, "diagnostic_windows_light_fr.png");
}
