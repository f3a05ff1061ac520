#pragma once
#include <QPointer>
#include <QWidget>

#include "core/ports/dialogs.h"

namespace tovrin::gui {

// Message boxes of the toolkit, parented to the main window.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    // The window is built after the features that take the dialogs.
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
