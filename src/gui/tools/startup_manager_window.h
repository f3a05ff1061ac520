#pragma once
// The startup applications window: the table of logon entries and the enable, disable and
// refresh buttons. Listing and changes are quick file and registry calls, run on the GUI thread.
#include <QWidget>
#include <memory>

#include "core/tools/startup_manager.h"
#include "gui/app/page_context.h"

class QLabel;
class QTreeWidget;

namespace tovrin::gui {

inline constexpr const char* STARTUP_MANAGER_KIND = "__startup_manager__";

// The store of this system: the registry and Startup folders where there is a registry, else
// the XDG autostart folders; the places come from the platform (AppServices::startup).
std::unique_ptr<tovrin::extra_tools::StartupStore> startup_store_for(const AppServices& services);

class StartupManagerPanel final : public QWidget {
public:
    StartupManagerPanel(const PageContext& ctx, QWidget* parent);
    // Lists the entries again.
    void fill();
    // Enables or disables the first selected row.
    void change(bool enable);

private:
    PageContext ctx_;
    std::unique_ptr<tovrin::extra_tools::StartupManager> manager_;
    QTreeWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
};

// Shows the window over the main window (an open one comes to the front) and returns it.
QWidget* open_startup_manager(const PageContext& ctx);

}  // namespace tovrin::gui
