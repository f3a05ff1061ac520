#pragma once
// The cleanup window: the Recycle Bin (Linux: the Trash), the temporary folder and the
// cookie databases of the browsers found, each as ticked, after a confirmation; the work runs
// on a worker and ends with the count of deleted items.
#include "core/tools/cleanup.h"

class QWidget;

namespace tovrin::gui {

class GarrowApp;

// Where each choice acts here: %TEMP%, the Recycle Bin and the profile roots under
// LOCALAPPDATA / APPDATA on Windows; $TMPDIR (else /tmp, the user's own entries), the Trash
// under XDG_DATA_HOME and the roots under XDG_CONFIG_HOME and HOME on Linux.
tovrin::extra_tools::CleanupPlaces cleanup_places();

// Shows the window over app (an open one comes to the front) and returns it.
QWidget* open_cleanup_tool(GarrowApp& app);

}  // namespace tovrin::gui
