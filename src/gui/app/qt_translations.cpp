/*
 * Installs Qt's own translation file for the chosen language, keeping at most one such translator
 * on the application at a time. use_qt_translations always removes and deletes the previous
 * translator first, then asks qt_translation_file for the new language's file. So switching to
 * English, or to a language with no file, leaves Qt's texts untranslated.
 */
#include "gui/app/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <string_view>

namespace tovrin::gui {

namespace {

// Owned by the application object, so a test's next QApplication starts without one.
QPointer<QTranslator>& installed_qt_translator() {
    static QPointer<QTranslator> translator;
    return translator;
}

}  // namespace

QString qt_translation_file(Language lang) {
    // English needs no file, and an empty result also stands for "nothing found".
    if (lang == Language::en) return {};
    const std::string_view code = language_code(lang);
    const QString name = QStringLiteral("qtbase_") +
                         QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())) + QStringLiteral(".qm");
    // The folder Qt reports is searched before the embedded resource folder, and the first folder
    // holding the file wins.
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QString::fromLatin1(EMBEDDED_QT_TRANSLATIONS)};
    for (const QString& folder : folders) {
        const QString file = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(file)) return file;
    }
    return {};
}

bool use_qt_translations(Language lang) {
    QPointer<QTranslator>& current = installed_qt_translator();
    // The old translator is removed from the application before it is deleted, so the application
    // never keeps a dangling one.
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current.data();
    }
    const QString file = qt_translation_file(lang);
    // Only English counts as success without a file. Any other language with no file returns
    // false, and the old translator is already gone.
    if (file.isEmpty()) return lang == Language::en;
    // The application object owns the translator, so it dies with that object even if it is never
    // replaced.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

}  // namespace tovrin::gui
