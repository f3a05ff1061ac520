#pragma once
#include <QWidget>

#include "core/look/styles.h"

namespace tovrin::gui {

// Gives widget a named style of the window's style sheet.
inline void set_tstyle(QWidget* widget, const char* name) {
    widget->setProperty(STYLE_PROPERTY, name);
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace tovrin::gui
