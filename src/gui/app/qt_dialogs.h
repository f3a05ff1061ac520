#pragma once
#include <QPointer>
#include <QWidget>

#include "core/ports/dialogs.h"

namespace tovrin::gui {

// The window a dialog asked for now belongs to: the application's active window when it is the
// main window or one of the windows it owns (a tool window, a box over one), and shown; else
// the main window.
QWidget* dialog_owner(QWidget* main_window);

// Message boxes and file dialogs over the window that asked, so a tool window's error stays
// over that window instead of raising the main window above it.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    // The main window is built after the features that take the dialogs.
    void set_parent(QWidget* parent) { parent_ = parent; }
    bool ask_yes_no(const std::string& title, const std::string& message) override;
    void show_info(const std::string& title, const std::string& message) override;
    void show_warning(const std::string& title, const std::string& message) override;
    void show_error(const std::string& title, const std::string& message) override;
    std::optional<std::filesystem::path> ask_save_file(const SaveFileRequest& request) override;
    std::optional<std::filesystem::path> ask_open_file(const OpenFileRequest& request) override;
    std::optional<std::filesystem::path> ask_directory(const std::string& title) override;
    std::vector<std::filesystem::path> ask_open_files(const OpenFileRequest& request) override;
    std::optional<std::string> ask_text(const std::string& title, const std::string& prompt) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace tovrin::gui
