/*
 * Maps the family names the drawing code asks for onto families that are actually installed. A
 * requested "Segoe UI" or "Segoe MDL2 Assets" is swapped for the first installed family from a
 * fixed candidate list, with a generic sans name as the last resort.
 */
#include "gui/app/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tovrin::gui {

namespace {
// Returns the first candidate, in list order, that the font database knows, matching without
// regard to case; when none matches, or the list is empty, it returns fallback.
QString first_installed(std::initializer_list<const char*> names, const char* fallback) {
    const QStringList families = QFontDatabase::families();
    for (const char* name : names) {
        if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) return QString::fromLatin1(name);
    }
    return QString::fromLatin1(fallback);
}
}  // namespace

QString ui_font_family() {
    // The lookup runs once, on the first call, and its result is kept for the rest of the process.
    static const QString family =
        first_installed({"Segoe UI", "Noto Sans", "Open Sans", "DejaVu Sans", "Liberation Sans"}, "Sans Serif");
    return family;
}

QString icon_font_family() {
    static const QString family = first_installed(
        {"Segoe MDL2 Assets", "Font Awesome 6 Free", "FontAwesome", "Font Awesome 5 Free"}, "Sans Serif");
    return family;
}

bool icon_font_is_substitute() { return icon_font_family() != QLatin1String("Segoe MDL2 Assets"); }

QFont qfont(const draw::Font& font) {
    QString family = QString::fromStdString(font.family);
    // Only these two exact names are remapped; any other family passes through unchanged.
    if (family == QLatin1String("Segoe UI")) {
        family = ui_font_family();
    } else if (family == QLatin1String("Segoe MDL2 Assets")) {
        family = icon_font_family();
    }
    QFont f(family);
    f.setPointSize(font.size);
    f.setBold(font.bold);
    return f;
}

QFont ui_font(int points, bool bold) { return qfont(draw::Font{"Segoe UI", points, bold}); }

}  // namespace tovrin::gui
