#pragma once
// Qt's own texts (file dialogs, message box buttons, context menus) in the program's language.
#include <QString>

#include "core/app/language.h"

namespace tovrin::gui {

// Where qtbase_fr.qm is compiled in when the Qt we link ships no translations (the static
// Windows build); the folder Qt reports is tried first.
inline constexpr const char* EMBEDDED_QT_TRANSLATIONS = ":/tovrin/qt_translations";

// Puts Qt's translator for lang on the application, replacing the one put before; English
// takes it off. Returns false when lang wants one and no file was found: Qt stays English.
bool use_qt_translations(Language lang);

// The file use_qt_translations loads for lang, or empty (English, or nothing found).
QString qt_translation_file(Language lang);

}  // namespace tovrin::gui
