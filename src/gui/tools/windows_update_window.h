#pragma once
// The Windows Update tool window: a search that only counts pending updates, with a moving
// bar while it runs, and a button that opens the system's own update page or updater.
#include <QWidget>
#include <string>

#include "core/tools/advanced_tools.h"
#include "gui/app/page_context.h"

class QLabel;
class QProgressBar;

namespace tovrin::gui {

class ToolButton;

inline constexpr const char* WINDOWS_UPDATE_WINDOW_KEY = "__windows_update__";

// Which system the window acts for and the program its Windows search starts.
struct WindowsUpdateTarget {
    Host host = Host::windows;
    std::string powershell = "powershell.exe";
};

class WindowsUpdatePanel final : public QWidget {
public:
    WindowsUpdatePanel(const PageContext& ctx, QWidget* parent, WindowsUpdateTarget target);

    void search();
    void open_updates();

private:
    PageContext ctx_;
    WindowsUpdateTarget target_;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    ToolButton* search_button_ = nullptr;
};

// Opens the window for this system, or brings the open one to the front.
QWidget* open_windows_update(const PageContext& ctx);
// The same for target (tests).
QWidget* open_windows_update(const PageContext& ctx, WindowsUpdateTarget target);

}  // namespace tovrin::gui
