#pragma once
// The startup applications window: the table of logon entries and the enable, disable and
// refresh buttons. Listing and changes are quick file and registry calls, run on the GUI thread.
#include <memory>

#include "core/tools/startup_manager.h"

class QWidget;

namespace tovrin::gui {

class GarrowApp;

// The store of this system: the registry and Startup folders where app has a registry, else
// the XDG autostart folders. Paths come from APPDATA / PROGRAMDATA or the XDG variables.
std::unique_ptr<tovrin::extra_tools::StartupStore> startup_store_for(GarrowApp& app);

// Shows the window over app (an open one comes to the front) and returns it.
QWidget* open_startup_manager(GarrowApp& app);

}  // namespace tovrin::gui
