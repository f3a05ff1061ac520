/*
 * Carries out the dialog port with Qt's standard message, file and text dialogs, each opened over
 * the owner that dialog_owner picks. Texts go through qs, and paths go through UTF-16 both ways.
 * Cancelling gives nullopt, an empty list, or a no answer.
 */
#include "gui/app/qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QApplication>
#include <QMessageBox>

#include "gui/app/qt_text.h"

namespace tovrin::gui {

// The owner is the active window when it is visible and main_window is among its ancestors, itself
// included; otherwise it is main_window, which may be null.
QWidget* dialog_owner(QWidget* main_window) {
    QWidget* active = QApplication::activeWindow();
    if (!active || !main_window || !active->isVisible()) return main_window;
    for (QWidget* w = active; w; w = w->parentWidget())
        if (w == main_window) return active;
    return main_window;
}

bool QtDialogs::ask_yes_no(const std::string& title, const std::string& message) {
    // No is the default button, so pressing Enter without choosing answers no.
    return QMessageBox::question(dialog_owner(parent_), qs(title), qs(message), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::show_info(const std::string& title, const std::string& message) {
    QMessageBox::information(dialog_owner(parent_), qs(title), qs(message));
}

void QtDialogs::show_warning(const std::string& title, const std::string& message) {
    QMessageBox::warning(dialog_owner(parent_), qs(title), qs(message));
}

void QtDialogs::show_error(const std::string& title, const std::string& message) {
    QMessageBox::critical(dialog_owner(parent_), qs(title), qs(message));
}

std::optional<std::filesystem::path> QtDialogs::ask_save_file(const SaveFileRequest& request) {
    QStringList filters;
    // Each filter reads "label (pattern)", and the filters are joined by ";;", the separator Qt's
    // file dialogs expect.
    for (const auto& [label, pattern] : request.file_types) filters << qs(label + " (" + pattern + ")");
    // The start path is initial_dir, a slash, then initial_name; going through UTF-16 keeps
    // non-ASCII directory names intact.
    const QString start = QString::fromStdU16String(request.initial_dir.u16string()) + "/" + qs(request.initial_name);
    QString chosen = QFileDialog::getSaveFileName(dialog_owner(parent_), qs(request.title), start, filters.join(";;"));
    if (chosen.isEmpty()) return std::nullopt;
    // The default extension is appended as it stands, and only when the chosen name has no suffix.
    // With ".csv", "report" becomes "report.csv" while "report.txt" is kept.
    if (!request.default_extension.empty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += qs(request.default_extension);
    return std::filesystem::path(chosen.toStdU16String());
}

std::optional<std::filesystem::path> QtDialogs::ask_open_file(const OpenFileRequest& request) {
    QStringList filters;
    for (const auto& [label, pattern] : request.file_types) filters << qs(label + " (" + pattern + ")");
    // No start directory is given, so Qt picks one.
    const QString chosen = QFileDialog::getOpenFileName(dialog_owner(parent_), qs(request.title), QString(), filters.join(";;"));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdU16String());
}

std::optional<std::filesystem::path> QtDialogs::ask_directory(const std::string& title) {
    const QString chosen = QFileDialog::getExistingDirectory(dialog_owner(parent_), qs(title));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdU16String());
}

std::vector<std::filesystem::path> QtDialogs::ask_open_files(const OpenFileRequest& request) {
    QStringList filters;
    for (const auto& [label, pattern] : request.file_types) filters << qs(label + " (" + pattern + ")");
    const QStringList chosen = QFileDialog::getOpenFileNames(dialog_owner(parent_), qs(request.title), QString(),
                                                             filters.join(";;"));
    std::vector<std::filesystem::path> paths;
    for (const QString& file : chosen) paths.emplace_back(file.toStdU16String());
    return paths;
}

std::optional<std::string> QtDialogs::ask_text(const std::string& title, const std::string& prompt) {
    bool ok = false;
    const QString text = QInputDialog::getText(dialog_owner(parent_), qs(title), qs(prompt), QLineEdit::Normal, QString(), &ok);
    // Cancel gives nullopt, while an accepted empty entry gives an empty string.
    if (!ok) return std::nullopt;
    // toStdString yields UTF-8.
    return text.toStdString();
}

}  // namespace tovrin::gui
