#pragma once
// The Windows Update tool window: a search that only counts pending updates, with a moving
// bar while it runs, and a button that opens the system's own update page or updater.
#include <QObject>
#include <string>

#include "core/tools/advanced_tools.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace tovrin::gui {

class GarrowApp;

inline constexpr const char* WINDOWS_UPDATE_WINDOW_KEY = "__windows_update__";

namespace extra_tools {
class ToolButton;
}

// The window's state; a child of the window it fills.
class WindowsUpdatePanel final : public QObject {
public:
    // powershell: the program the Windows search starts.
    WindowsUpdatePanel(GarrowApp& app, Host host, std::string powershell = "powershell.exe");

    QWidget* window() const { return window_; }
    void search();
    void open_updates();

private:
    GarrowApp& app_;
    Host host_;
    std::string powershell_;
    QWidget* window_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    extra_tools::ToolButton* search_button_ = nullptr;
};

// Opens the window for this system, or brings the open one to the front.
void open_windows_update(GarrowApp& app);
// The same on host, the search starting powershell (tests).
void open_windows_update(GarrowApp& app, Host host, const std::string& powershell = "powershell.exe");

}  // namespace tovrin::gui
