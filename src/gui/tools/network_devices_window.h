#pragma once
// The network devices window: the neighbour cache as a table and a TCP test of chosen ports
// on the selected device.
#include <QWidget>

namespace tovrin::gui {
class GarrowApp;
}

namespace tovrin::gui::extra_tools {

inline constexpr const char* NETWORK_DEVICES_KIND = "__network_devices__";

// Shows the window (one at a time) and starts a first discovery at once; returns at once.
QWidget* open_network_devices(GarrowApp& parent);

}  // namespace tovrin::gui::extra_tools
