#include "gui/tools/network_devices_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tools/network_devices.h"
#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui::extra_tools {

namespace kit = tovrin::extra_tools;

namespace {

struct Discovery {
    std::vector<kit::DeviceRow> rows;
    std::optional<std::string> error;
};

struct Parts {
    QPointer<QWidget> window;
    QPointer<QTreeWidget> table;
    QPointer<QLabel> status;
    QPointer<QLineEdit> ports;
};

void discover(GarrowApp& app, const Parts& parts) {
    parts.status->setText(qs(kit::NETWORK_DISCOVERING));
    run_for_window(
        app.workers(), parts.window,
        [runner = app.services().runner, host = app.services().host] {
            Discovery d;
            try {
                if (!runner) throw std::runtime_error("no process runner");
                d.rows = kit::discover_devices(*runner, host);
            } catch (const std::exception& e) {
                d.error = e.what();
            }
            return d;
        },
        [parts](const Discovery& d) {
            if (!parts.table || !parts.status) return;
            if (d.error) {  // the rows already shown stay
                parts.status->setText(qs(*d.error));
                return;
            }
            parts.table->clear();
            for (const kit::DeviceRow& row : d.rows)
                parts.table->addTopLevelItem(new QTreeWidgetItem(QStringList{qs(row.ip), qs(row.mac), qs(row.state)}));
            parts.status->setText(qs(kit::devices_found_status(d.rows.size())));
        });
}

void test_selected_ports(GarrowApp& app, const Parts& parts) {
    const QList<QTreeWidgetItem*> selected = parts.table->selectedItems();
    if (selected.isEmpty()) {
        app.dialogs().show_info(std::string(kit::PORT_TEST_TITLE), std::string(kit::SELECT_DEVICE_FIRST));
        return;
    }
    const std::string ip = selected.front()->text(0).toStdString();
    const auto ports = kit::parse_port_list(parts.ports->text().toStdString());
    if (!ports) {
        app.dialogs().show_error(std::string(kit::PORT_TEST_TITLE), std::string(kit::INVALID_PORT_LIST));
        return;
    }
    const std::shared_ptr<TcpConnector> tcp = app.services().tcp;
    if (!tcp) {
        parts.status->setText(qs("Test de ports indisponible sur ce système."));
        return;
    }
    parts.status->setText(qs(kit::PORTS_TESTING));
    run_for_window(
        app.workers(), parts.window, [tcp, ip, ports = *ports] { return kit::test_ports(*tcp, ip, ports); },
        [&app, parts, ip](const std::vector<kit::PortResult>& results) {
            if (parts.status) parts.status->setText(qs(kit::port_test_done_status(ip)));
            app.dialogs().show_info(std::string(kit::PORT_RESULT_TITLE), kit::port_result_message(ip, results));
        });
}

QWidget* build(GarrowApp& app) {
    const ToolWindow frame = _window(app, "Appareils du réseau", "Appareils détectés sur le réseau local et test de ports.");
    Parts parts;
    parts.window = frame.window;

    auto* column = new QVBoxLayout(frame.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    parts.table = _tree(frame.content, {"ip", "mac", "state"},
                        {{"ip", "Adresse IP"}, {"mac", "Adresse MAC"}, {"state", "État"}},
                        {{"ip", 220}, {"mac", 260}, {"state", 240}});
    parts.table->setObjectName("devices_table");
    column->addWidget(parts.table, 1);
    column->addSpacing(kit::S2);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(kit::S1);
    parts.status = new QLabel(qs(kit::NETWORK_READY), frame.content);
    parts.status->setObjectName("status");
    parts.status->setFont(ui_font(8));
    parts.status->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    footer->addWidget(parts.status, 1);
    parts.ports = _entry(frame.content, nullptr, 16);
    parts.ports->setObjectName("ports");
    parts.ports->setTextMargins(0, kit::S1, 0, kit::S1);
    parts.ports->setText(qs(kit::DEFAULT_PORTS));
    footer->addWidget(parts.ports);
    auto* test = _button(frame.content, "Tester les ports", [&app, parts] { test_selected_ports(app, parts); },
                         std::string(kit::ORANGE));
    test->setObjectName("test_ports");
    footer->addWidget(test);
    auto* refresh = _button(frame.content, "Actualiser", [&app, parts] { discover(app, parts); }, std::string(kit::BLUE));
    refresh->setObjectName("refresh");
    footer->addWidget(refresh);
    column->addLayout(footer);

    discover(app, parts);
    return frame.window;
}

}  // namespace

QWidget* open_network_devices(GarrowApp& parent) {
    return open_tool_window(parent, NETWORK_DEVICES_KIND, [&parent] { return build(parent); });
}

}  // namespace tovrin::gui::extra_tools
