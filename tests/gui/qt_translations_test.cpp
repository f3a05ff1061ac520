// Qt's own texts (file dialog, message box buttons) follow the program's language.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gui/app/qt_translations.h"
#include "gui/app_fixture.h"

using tovrin::Language;
using tovrin::testing::AppFixture;

namespace {

// QCoreApplication::translate returns text unchanged when no installed translator has it, so an
// English result means Qt's French catalogue is not in effect.
QString qt_text(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// The button labels of Qt's own save dialog, mnemonics taken out.
QStringList save_dialog_buttons() {
    // Built fresh on each call so its labels reflect the translators installed at that moment.
    QFileDialog dialog;
    // Forces Qt's own widget dialog, whose QDialogButtonBox holds the labels read below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        labels << button->text().remove(QLatin1Char('&'));
    // Sorted so the platform's button order does not matter for the comparison.
    labels.sort();
    return labels;
}

// Skips the test when qt_translation_file finds no French Qt catalogue, either on disk or compiled
// in. The message names the path searched. It must come first in a test because GTEST_SKIP returns
// from the test body.
#define SKIP_WITHOUT_QT_FRENCH()                                                                             \
    if (tovrin::gui::qt_translation_file(Language::fr).isEmpty())                                           \
    GTEST_SKIP() << "no qtbase_fr.qm in " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() \
                 << " nor compiled in (Debian: qt6-translations-l10n)"

TEST(QtTranslations, FollowTheSavedLanguageAndTheSwitch) {
    SKIP_WITHOUT_QT_FRENCH();
    AppFixture f("qt_translations_switch");
    f.start();  // no setting: French
    EXPECT_EQ(qt_text("QPlatformTheme", "Save"), "Enregistrer");
    EXPECT_EQ(qt_text("QPlatformTheme", "Cancel"), "Annuler");
    EXPECT_EQ(save_dialog_buttons(), QStringList({"Annuler", "Enregistrer"}));

    // The first switch goes to English, where Qt's texts fall back to their source strings and the
    // dialog is built in English.
    f.app->switch_language();
    EXPECT_EQ(qt_text("QPlatformTheme", "Save"), "Save");
    EXPECT_EQ(save_dialog_buttons(), QStringList({"Cancel", "Save"}));

    // The second switch reinstalls the French Qt catalogue.
    f.app->switch_language();
    EXPECT_EQ(qt_text("QPlatformTheme", "Cancel"), "Annuler");

    // Qt's texts go with the program, not into the next one.
    f.app.reset();
    // Once the app is destroyed, translate no longer finds French texts.
    EXPECT_EQ(qt_text("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(QtTranslations, EnglishSavedStartsWithQtsOwnTexts) {
    SKIP_WITHOUT_QT_FRENCH();
    // Installs French Qt texts before the app exists, so starting with a saved English setting
    // must remove them again.
    ASSERT_TRUE(tovrin::gui::use_qt_translations(Language::fr));
    AppFixture f("qt_translations_english");
    // Points the settings at config.json in the fixture's root; the file is written before start()
    // reads it.
    f.settings = tovrin::ConfigPaths{f.root / "config.json", {}};
    std::ofstream(f.root / "config.json") << R"({"language": "en"})";
    f.start();
    ASSERT_EQ(f.app->state().lang, Language::en);
    EXPECT_EQ(qt_text("QPlatformTheme", "Save"), "Save");
}

TEST(QtTranslations, Screenshot) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    SKIP_WITHOUT_QT_FRENCH();
    AppFixture f("qt_translations_shot");
    tovrin::gui::GarrowApp& w = f.start();
    w.show();
    QFileDialog dialog(&w, "Enregistrer le rapport");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QString::fromStdU16String(f.root.u16string()));
    dialog.selectFile("rapport.txt");
    dialog.resize(760, 460);
    dialog.show();
    // Lets the dialog lay itself out and paint before it is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(std::string(dir) + "/qt_file_dialog_fr.png")));
    QMessageBox box(QMessageBox::Question, "Tovrin", "Continuer ?", QMessageBox::Yes | QMessageBox::No, &w);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.grab().save(QString::fromStdString(std::string(dir) + "/qt_question_fr.png")));
}

}  // namespace
