// The PDF tools window: opening, the build without a library, and the operations on real
// documents with the work on a worker thread.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/pdf_tools_window.h"
#include "gui/tools/tool_openers.h"

#ifdef TOVRIN_HAVE_QPDF
#include "pdf/pdf_engine_factory.h"
#include "pdf/pdf_samples.h"
#endif

namespace fs = std::filesystem;
namespace pdf = tovrin::extra_tools;
using pdf::PdfOperation;
using tovrin::gui::PdfToolsPanel;
using tovrin::testing::AppFixture;

namespace {

// Goes through the launcher's opener for the PDF kind and returns whatever window is found for
// that kind afterwards. A missing opener records a failure but still returns the lookup, which may
// then be null.
QWidget* open_from_launcher(tovrin::gui::GarrowApp& app) {
    const auto opener = tovrin::gui::tool_window_opener(tovrin::gui::PDF_TOOLS_KIND);
    EXPECT_TRUE(opener);
    if (opener) opener(app.context());
    QCoreApplication::processEvents();
    return tovrin::gui::find_tool_window(app.context(), tovrin::gui::PDF_TOOLS_KIND);
}

PdfToolsPanel* panel_of(QWidget* window) {
    return tovrin::gui::tool_panel<PdfToolsPanel>(window);
}

// Counts the app's direct-child top-level windows that carry the PDF tools title, so other tool
// kinds are not counted.
int windows_of_kind(tovrin::gui::GarrowApp& app) {
    int count = 0;
    for (QWidget* child : app.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->windowTitle() == QString::fromUtf8("Tovrin — Outils PDF")) ++count;
    return count;
}

}  // namespace

TEST(PdfToolsWindow, ASecondAskOpensASecondWindow) {
    AppFixture f("pdf_twice");
    auto& app = f.start();
    app.show();
    QPointer<QWidget> first = open_from_launcher(app);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle().toStdString(), "Tovrin — Outils PDF");
    // The first window is minimized before the second ask; the second open must neither restore
    // nor reuse it.
    first->showMinimized();
    QCoreApplication::processEvents();
    QWidget* second = open_from_launcher(app);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(first->isMinimized());  // left as it was
    EXPECT_NE(panel_of(second), panel_of(first));
    EXPECT_EQ(windows_of_kind(app), 2);
}

// This fixture sets no f.pdf, so the panel has no engine. It has no buttons at all and a single
// label whose text is PDF_NO_ENGINE.
TEST(PdfToolsWindow, WithoutALibraryOneLineAndNoButtons) {
    AppFixture f("pdf_none");
    auto& app = f.start();
    auto* panel = panel_of(open_from_launcher(app));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->buttons().empty());
    // The dynamic_cast over every child catches a ToolButton even if it was left out of buttons().
    for (QWidget* child : panel->findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<tovrin::gui::ToolButton*>(child), nullptr);
    std::vector<std::string> texts;
    for (auto* label : panel->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    EXPECT_EQ(texts, std::vector<std::string>{std::string(pdf::PDF_NO_ENGINE)});
}

#ifdef TOVRIN_HAVE_QPDF

namespace {

// Sends only a press; the panel's buttons act on it, as the busy checks made right after show.
void press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 14)); }

std::string status(PdfToolsPanel* panel) { return panel->status()->text().toStdString(); }

// True only when every button matches and at least one exists, so an empty panel never passes as
// all enabled or all disabled.
bool all_enabled(PdfToolsPanel* panel, bool enabled) {
    for (auto* button : panel->buttons())
        if (button->enabled() != enabled) return false;
    return !panel->buttons().empty();
}

// Uses a real PDF engine and a docs folder under the fixture root. By default, worker tasks run
// only when the test calls run_workers. real_threads switches on real timers for the
// responsiveness test.
struct PdfWindowFixture {
    explicit PdfWindowFixture(const std::string& name, bool real_threads = false) : f(name) {
        f.pdf = tovrin::pdf::make_pdf_engine();
        f.real_timers = real_threads;
        f.start();
        panel = panel_of(open_from_launcher(*f.app));
        docs = f.root / "docs";
        fs::create_directories(docs);
    }
    fs::path sample(const std::string& name, int pages, const std::string& label) {
        // The name is UTF-8: a plain string would be read in the ANSI code page on Windows.
        const fs::path file = docs / fs::path(std::u8string(name.begin(), name.end()));
        // Writes a document with that many pages. The tests read each page back as "label n", e.g.
        // "A 2".
        tovrin::testing::make_pdf(file, pages, label);
        return file;
    }
    void add(std::vector<fs::path> files) {
        // Scripts the next open-files answer, then presses the first button, which these tests use
        // as the add button.
        f.dialogs->answer_open_files(std::move(files));
        press(panel->buttons()[0]);
    }
    // Runs the build, then the write, on the test's task runner.
    void finish() {
        f.run_workers();
        f.run_workers();
    }
    // Keeps error and info dialogs together, so an info notice such as the merge's two-document
    // rule counts as a failure message. Questions and warnings are left out.
    std::vector<tovrin::testing::ScriptedDialogs::Shown> errors() const {
        std::vector<tovrin::testing::ScriptedDialogs::Shown> out;
        for (const auto& shown : f.dialogs->shown)
            if (shown.kind == "error" || shown.kind == "info") out.push_back(shown);
        return out;
    }

    AppFixture f;
    PdfToolsPanel* panel = nullptr;
    fs::path docs;
};

}  // namespace

TEST(PdfToolsWindow, ListKeepsEachFileOnceAndExtractUsesTheFirst) {
    PdfWindowFixture w("pdf_flow");
    ASSERT_NE(w.panel, nullptr);
    EXPECT_EQ(status(w.panel), pdf::PDF_START_STATUS);
    const fs::path a = w.sample("a.pdf", 3, "A"), b = w.sample("b.pdf", 10, "B"), c = w.sample("c.pdf", 2, "C");
    // Adding a, b, a and then b, c leaves three entries: a path repeated within one answer or
    // across answers is listed once.
    w.add({a, b, a});
    w.add({b, c});
    EXPECT_EQ(w.panel->list()->count(), 3);
    EXPECT_EQ(status(w.panel), "3 document(s) sélectionné(s).");
    press(w.panel->buttons()[0]);  // cancelled: the count again
    EXPECT_EQ(status(w.panel), "3 document(s) sélectionné(s).");
    // The open request filters on exactly one file type, named Documents PDF.
    ASSERT_EQ(w.f.dialogs->open_requests.back().file_types.size(), 1u);
    EXPECT_EQ(w.f.dialogs->open_requests.back().file_types[0].first, "Documents PDF");

    // Row 1 is b, yet the pages written are "A 2" and "A 3": the extract reads the first listed
    // document whatever row is selected.
    w.panel->list()->setCurrentRow(1);
    const fs::path out = w.docs / "extrait.pdf";
    // The answer "3, 2" comes out as pages 2 then 3, so pages are written in document order, not
    // answer order.
    w.f.dialogs->answer_text("3, 2");
    w.f.dialogs->answer_save(out);
    press(w.panel->action_button(PdfOperation::extract));
    // Right after the press the panel is busy and every button is disabled; the work itself waits
    // for finish.
    EXPECT_TRUE(w.panel->busy());
    EXPECT_TRUE(all_enabled(w.panel, false));
    w.finish();
    EXPECT_FALSE(w.panel->busy());
    EXPECT_TRUE(all_enabled(w.panel, true));
    EXPECT_EQ(tovrin::testing::page_texts(out), (std::vector<std::string>{"A 2", "A 3"}));
    EXPECT_EQ(status(w.panel), pdf::pdf_created_status(out));
    const auto& request = w.f.dialogs->save_requests.back();
    // The save dialog proposes PDF_pages_extraites.pdf with a .pdf extension, in the first
    // document's folder.
    EXPECT_EQ(request.initial_name, "PDF_pages_extraites.pdf");
    EXPECT_EQ(request.default_extension, ".pdf");
    EXPECT_EQ(request.initial_dir, a.parent_path());
    EXPECT_TRUE(w.errors().empty());

    // "Retirer" removes the selected entry; the first is now b.
    w.panel->list()->setCurrentRow(0);
    // The second button removes the selected row. With row 0 (a) selected, b and c remain in their
    // order.
    press(w.panel->buttons()[1]);
    EXPECT_EQ(w.panel->documents().paths(), (std::vector<fs::path>{b, c}));
    EXPECT_EQ(status(w.panel), "2 document(s) sélectionné(s).");
}

// At the window's smallest size, in whatever font the system gives, each operation's
// description sits whole below its button inside its card.
TEST(PdfToolsWindow, DescriptionsKeepTheirLinesBelowTheirButtons) {
    PdfWindowFixture w("pdf_small");
    QWidget* window = w.panel->window();
    // Lets pending timers run before the window is shrunk to its minimum size.
    w.f.advance(0);
    window->resize(window->minimumSize());
    QCoreApplication::processEvents();
    // Finds the four operation cards by the object name pdf_action.
    const auto cards = window->findChildren<QFrame*>("pdf_action");
    ASSERT_EQ(cards.size(), 4);
    for (QFrame* card : cards) {
        QLabel* description = nullptr;
        // The description is taken as the last word-wrapped label in the card, and the button as
        // the last child that is not a label.
        for (QLabel* l : card->findChildren<QLabel*>())
            if (l->wordWrap()) description = l;
        ASSERT_NE(description, nullptr);
        QWidget* button = nullptr;
        for (QWidget* child : card->findChildren<QWidget*>())
            if (!qobject_cast<QLabel*>(child)) button = child;
        ASSERT_NE(button, nullptr);
        const std::string text = description->text().toStdString();
        // Three checks per card: the description's top is at or below the button's bottom edge,
        // its height is at least what heightForWidth needs at its width, and its whole geometry
        // lies inside the card.
        EXPECT_GE(description->y(), button->geometry().bottom()) << text;
        EXPECT_GE(description->height(), description->heightForWidth(description->width())) << text;
        EXPECT_TRUE(card->rect().contains(description->geometry())) << text;
    }
}

TEST(PdfToolsWindow, EachFailureGivesItsMessageAndKeepsTheList) {
    PdfWindowFixture w("pdf_failures");
    ASSERT_NE(w.panel, nullptr);
    const fs::path ten = w.sample("ten.pdf", 10, "B");
    w.add({ten});

    // With only one document, merge stops at an info dialog before any work, so busy never becomes
    // true.
    press(w.panel->action_button(PdfOperation::merge));
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_EQ(w.errors()[0].kind, "info");
    EXPECT_EQ(w.errors()[0].title, "Fusionner des PDF");
    EXPECT_EQ(w.errors()[0].message, "Ajoutez au moins deux documents PDF.");
    EXPECT_FALSE(w.panel->busy());

    struct Case {
        PdfOperation operation;
        std::string text;
        std::string title, message;
    };
    // The cases: the reversed range 5-3 and a non-numeric entry are format errors, page 99 of ten
    // is no valid page, and deleting 1-10 would leave none. Each ends before the save dialog, so
    // no save request is recorded.
    const std::vector<Case> cases = {
        {PdfOperation::extract, "5-3", "Extraire des pages", std::string(pdf::PDF_BAD_FORMAT)},
        {PdfOperation::extract, "1,x", "Extraire des pages", std::string(pdf::PDF_BAD_FORMAT)},
        {PdfOperation::extract, "99", "Extraire des pages", std::string(pdf::PDF_NO_VALID_PAGE)},
        {PdfOperation::delete_pages, "1-10", "Supprimer des pages", std::string(pdf::PDF_KEEP_ONE_PAGE)},
    };
    for (const Case& c : cases) {
        // Clearing shown before each case leaves errors() with only that case's dialog.
        w.f.dialogs->shown.clear();
        w.f.dialogs->answer_text(c.text);
        press(w.panel->action_button(c.operation));
        w.finish();
        ASSERT_EQ(w.errors().size(), 1u) << c.text;
        EXPECT_EQ(w.errors()[0].title, c.title) << c.text;
        EXPECT_EQ(w.errors()[0].message, c.message) << c.text;
        EXPECT_TRUE(w.f.dialogs->save_requests.empty()) << c.text;
        EXPECT_TRUE(all_enabled(w.panel, true)) << c.text;
    }

    // An empty answer or a cancel ends silently.
    w.f.dialogs->shown.clear();
    // One empty answer is scripted. The delete consumes it, and the extract then finds no answer.
    // Neither shows a dialog or leaves the panel busy.
    w.f.dialogs->answer_text("");
    press(w.panel->action_button(PdfOperation::delete_pages));
    press(w.panel->action_button(PdfOperation::extract));
    EXPECT_FALSE(w.panel->busy());
    EXPECT_TRUE(w.errors().empty());

    // A protected and a non-PDF source: the merge says why, the list stays.
    const fs::path locked = w.docs / "locked.pdf";
    // The fourth argument protects the document, so the merge fails on it. Only the "Fusion
    // impossible." prefix and its blank line are checked, and both entries stay listed.
    tovrin::testing::make_pdf(locked, 2, "Page", "secret");
    w.add({locked});
    w.f.dialogs->shown.clear();
    press(w.panel->action_button(PdfOperation::merge));
    w.finish();
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_EQ(w.errors()[0].title, "Fusionner des PDF");
    EXPECT_EQ(w.errors()[0].message.rfind("Fusion impossible.\n\n", 0), 0u) << w.errors()[0].message;
    // Two entries: ten.pdf and locked.pdf.
    EXPECT_EQ(w.panel->documents().paths().size(), 2u);

    // A cancelled save changes nothing; a save onto a source is refused.
    const std::string before = status(w.panel);
    // No save answer is scripted, so compress ends with the status as it was and the buttons
    // enabled.
    press(w.panel->action_button(PdfOperation::compress));
    w.finish();
    EXPECT_EQ(status(w.panel), before);
    EXPECT_TRUE(all_enabled(w.panel, true));
    const std::string ten_bytes = tovrin::testing::file_bytes(ten);
    w.f.dialogs->shown.clear();
    // Saving onto ten.pdf, a listed source, is refused under the Outils PDF title. The status
    // becomes PDF_SAVE_INTERRUPTED, and comparing the file's bytes shows it was not written.
    w.f.dialogs->answer_save(ten);
    press(w.panel->action_button(PdfOperation::compress));
    w.finish();
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_EQ(w.errors()[0].title, "Outils PDF");
    EXPECT_EQ(w.errors()[0].message, pdf::pdf_error_text(pdf::PDF_SAVE_ERROR, pdf::PDF_TARGET_IS_SOURCE));
    EXPECT_EQ(status(w.panel), pdf::PDF_SAVE_INTERRUPTED);
    EXPECT_EQ(tovrin::testing::file_bytes(ten), ten_bytes);
}

TEST(PdfToolsWindow, StaysResponsiveDuringATwoThousandPageMerge) {
    // With real threads the merge runs off the GUI thread, and the test polls rather than calling
    // run_workers.
    PdfWindowFixture w("pdf_responsive", true);
    ASSERT_NE(w.panel, nullptr);
    const fs::path big = w.sample("big.pdf", 2000, "C");
    const fs::path more = w.sample("more.pdf", 2000, "D");
    w.add({big, more});
    const fs::path out = w.docs / "merged.pdf";
    w.f.dialogs->answer_save(out);

    // A 5 ms timer on the GUI thread counts its ticks while the panel is busy. More than two ticks
    // shows the event loop kept running during the merge, and each tick also checks that every
    // button stays disabled.
    int ticks_while_busy = 0;
    bool disabled_while_busy = true;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!w.panel->busy()) return;
        ++ticks_while_busy;
        disabled_while_busy = disabled_while_busy && all_enabled(w.panel, false);
    });
    ticker.start(5);
    press(w.panel->action_button(PdfOperation::merge));
    EXPECT_TRUE(w.panel->busy());  // the press returned before the merge was done
    QElapsedTimer clock;
    clock.start();
    while (w.panel->busy() && clock.elapsed() < 60000) QTest::qWait(5);
    EXPECT_FALSE(w.panel->busy());
    EXPECT_GT(ticks_while_busy, 2);
    EXPECT_TRUE(disabled_while_busy);
    EXPECT_TRUE(all_enabled(w.panel, true));
    EXPECT_EQ(status(w.panel), pdf::pdf_created_status(out));
    const auto texts = tovrin::testing::page_texts(out);
    // 2000 + 2000 pages. Index 1999 is big's last page and 2000 is more's first, so the sources
    // keep their order.
    ASSERT_EQ(texts.size(), 4000u);
    EXPECT_EQ(texts[1999], "C 2000");
    EXPECT_EQ(texts[2000], "D 1");
}

TEST(Screenshots, PdfToolsWithThreeDocuments) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    // An empty variable skips as well as an unset one.
    if (!dir || !*dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    PdfWindowFixture w("pdf_shot");
    ASSERT_NE(w.panel, nullptr);
    // Names with spaces and accents go through sample's UTF-8 path.
    w.add({w.sample("Rapport annuel 2026.pdf", 12, "R"), w.sample("Facture électricité.pdf", 2, "F"),
           w.sample("Contrat de location.pdf", 5, "L")});
    w.panel->list()->setCurrentRow(1);
    QWidget* window = w.panel->window();
    w.f.advance(0);  // grown to its content
    ASSERT_TRUE(window->grab().save(QString::fromUtf8(dir) + "/pdf_tools.png"));
}

#endif
