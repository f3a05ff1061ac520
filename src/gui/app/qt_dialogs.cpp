#include "gui/app/qt_dialogs.h"

#include <QMessageBox>

#include "gui/app/qt_text.h"

namespace tovrin::gui {

bool QtDialogs::ask_yes_no(const std::string& title, const std::string& message) {
    return QMessageBox::question(parent_, qs(title), qs(message), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::show_info(const std::string& title, const std::string& message) {
    QMessageBox::information(parent_, qs(title), qs(message));
}

void QtDialogs::show_warning(const std::string& title, const std::string& message) {
    QMessageBox::warning(parent_, qs(title), qs(message));
}

void QtDialogs::show_error(const std::string& title, const std::string& message) {
    QMessageBox::critical(parent_, qs(title), qs(message));
}

}  // namespace tovrin::gui
