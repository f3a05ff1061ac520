#include "gui/tools/network_devices_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tools/network_devices.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;

namespace {

struct Discovery {
    std::vector<kit::DeviceRow> rows;
    std::optional<std::string> error;
};

}  // namespace

NetworkDevicesPanel::NetworkDevicesPanel(const PageContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    table_ = _tree(this, {"ip", "mac", "state"}, {{"ip", "Adresse IP"}, {"mac", "Adresse MAC"}, {"state", "État"}},
                   {{"ip", 220}, {"mac", 260}, {"state", 240}});
    table_->setObjectName("devices_table");
    column->addWidget(table_, 1);
    column->addSpacing(kit::S2);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(kit::S1);
    status_ = new QLabel(qs(kit::NETWORK_READY), this);
    status_->setObjectName("status");
    status_->setFont(ui_font(8));
    status_->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    footer->addWidget(status_, 1);
    ports_ = _entry(this, nullptr, 16);
    ports_->setObjectName("ports");
    ports_->setTextMargins(0, kit::S1, 0, kit::S1);
    ports_->setText(qs(kit::DEFAULT_PORTS));
    footer->addWidget(ports_);
    auto* test = _button(ctx_, this, "Tester les ports", [this] { test_selected_ports(); }, std::string(kit::ORANGE));
    test->setObjectName("test_ports");
    footer->addWidget(test);
    auto* refresh = _button(ctx_, this, "Actualiser", [this] { discover(); }, std::string(kit::BLUE));
    refresh->setObjectName("refresh");
    footer->addWidget(refresh);
    column->addLayout(footer);

    discover();
}

void NetworkDevicesPanel::discover() {
    status_->setText(qs(kit::NETWORK_DISCOVERING));
    run_for_window(
        ctx_, this,
        [runner = ctx_.services->runner, host = ctx_.services->host, neighbours = ctx_.services->neighbours,
         system_root = ctx_.services->elevation.system_root] {
            Discovery d;
            try {
                if (!runner) throw std::runtime_error("no process runner");
                d.rows = kit::discover_devices(neighbours.get(), *runner, host, system_root);
            } catch (const std::exception& e) {
                d.error = e.what();
            }
            return d;
        },
        [this](const Discovery& d) {
            if (d.error) {  // the rows already shown stay
                status_->setText(qs(*d.error));
                return;
            }
            table_->clear();
            for (const kit::DeviceRow& row : d.rows)
                table_->addTopLevelItem(new QTreeWidgetItem(QStringList{qs(row.ip), qs(row.mac), qs(row.state)}));
            status_->setText(qs(kit::devices_found_status(d.rows.size())));
        });
}

void NetworkDevicesPanel::test_selected_ports() {
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) {
        ctx_.dialogs->show_info(std::string(kit::PORT_TEST_TITLE), std::string(kit::SELECT_DEVICE_FIRST));
        return;
    }
    const std::string ip = selected.front()->text(0).toStdString();
    const auto ports = kit::parse_port_list(ports_->text().toStdString());
    if (!ports) {
        ctx_.dialogs->show_error(std::string(kit::PORT_TEST_TITLE), std::string(kit::INVALID_PORT_LIST));
        return;
    }
    const std::shared_ptr<TcpConnector> tcp = ctx_.services->tcp;
    if (!tcp) {
        status_->setText(qs("Test de ports indisponible sur ce système."));
        return;
    }
    status_->setText(qs(kit::PORTS_TESTING));
    run_for_window(
        ctx_, this, [tcp, ip, ports = *ports] { return kit::test_ports(*tcp, ip, ports); },
        [this, ip](const std::vector<kit::PortResult>& results) {
            status_->setText(qs(kit::port_test_done_status(ip)));
            ctx_.dialogs->show_info(std::string(kit::PORT_RESULT_TITLE), kit::port_result_message(ip, results));
        });
}

QWidget* open_network_devices(const PageContext& ctx) {
    return open_tool_panel<NetworkDevicesPanel>(
        ctx, NETWORK_DEVICES_KIND, {.title = "Appareils du réseau", .subtitle = "Appareils détectés sur le réseau local et test de ports."});
}

}  // namespace tovrin::gui
