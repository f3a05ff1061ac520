#pragma once
// Fonts by the names the drawing code uses, mapped to what is installed.
#include <QFont>
#include <QString>

#include "core/draw/display_list.h"

namespace tovrin::gui {

// "Segoe UI" where installed, else the closest installed sans family.
QString ui_font_family();
// "Segoe MDL2 Assets" where installed, else the icon font standing in for it.
QString icon_font_family();
// True when glyphs must go through the stand-in icon font's mapping.
bool icon_font_is_substitute();

QFont qfont(const draw::Font& font);
QFont ui_font(int points, bool bold = false);

}  // namespace tovrin::gui
