#pragma once
// Keyboard tests: the window shown and active, so key clicks reach its focus widget.
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace tovrin::testing {

inline void activate_window(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

}  // namespace tovrin::testing
