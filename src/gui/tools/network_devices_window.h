#pragma once
// The network devices window: the neighbour cache as a table and a TCP test of chosen ports
// on the selected device.
#include <QWidget>

#include "gui/app/page_context.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace tovrin::gui {

inline constexpr const char* NETWORK_DEVICES_KIND = "__network_devices__";

class NetworkDevicesPanel final : public QWidget {
public:
    // Starts a first discovery at once.
    NetworkDevicesPanel(const PageContext& ctx, QWidget* parent);
    void discover();
    void test_selected_ports();

private:
    PageContext ctx_;
    QTreeWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* ports_ = nullptr;
};

// Shows the window (one at a time); returns at once.
QWidget* open_network_devices(const PageContext& ctx);

}  // namespace tovrin::gui
