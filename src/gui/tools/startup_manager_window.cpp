#include "gui/tools/startup_manager_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;
namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_text(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

// Decoded by Qt from the wide environment on Windows, so any user name survives.
fs::path startup_env_path(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return {};
#ifdef _WIN32
    return fs::path(qEnvironmentVariable(name).toStdWString());
#else
    return fs::path(qEnvironmentVariable(name).toStdString());
#endif
}

void fill(QTreeWidget* table, QLabel* status, kit::StartupManager& manager) {
    status->setText(qs(manager.refresh()));
    table->clear();
    for (const kit::StartupItem& item : manager.items()) {
        auto* row = new QTreeWidgetItem(table);
        row->setText(0, qs(item.enabled ? kit::STATE_ENABLED : kit::STATE_DISABLED));
        row->setText(1, qs(item.name));
        row->setText(2, qs(item.scope));
        row->setText(3, qs(item.command));
    }
}

std::optional<std::size_t> first_selected(QTreeWidget* table) {
    std::optional<std::size_t> first;
    for (QTreeWidgetItem* item : table->selectedItems()) {
        const int index = table->indexOfTopLevelItem(item);
        if (index >= 0 && (!first || static_cast<std::size_t>(index) < *first)) first = static_cast<std::size_t>(index);
    }
    return first;
}

QWidget* build_startup_window(GarrowApp& app) {
    const auto frame = extra_tools::_window(app, std::string(kit::STARTUP_TITLE), std::string(kit::STARTUP_SUBTITLE));
    auto manager = std::make_shared<kit::StartupManager>(startup_store_for(app), app.dialogs());

    auto* layout = new QVBoxLayout(frame.content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::S2);
    QTreeWidget* table = extra_tools::_tree(frame.content, {"state", "name", "scope", "command"},
                                            {{"state", "État"}, {"name", "Logiciel"}, {"scope", "Portée"}, {"command", "Commande"}},
                                            {{"state", 85}, {"name", 180}, {"scope", 140}, {"command", 470}});
    table->setObjectName("startup_table");
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(table, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(kit::S1);
    auto* status = new QLabel(frame.content);
    status->setObjectName("startup_status");
    status->setFont(ui_font(8));
    status->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    // Wrapped beside the buttons rather than cut off by them on a narrow window.
    status->setWordWrap(true);
    status->setMinimumWidth(120);
    bar->addWidget(status, 1);
    const auto change = [table, status, manager](bool enable) {
        if (manager->change(first_selected(table), enable)) fill(table, status, *manager);
    };
    bar->addWidget(extra_tools::_button(frame.content, "Activer", [change] { change(true); }, std::string(kit::GREEN)));
    bar->addWidget(extra_tools::_button(frame.content, "Désactiver", [change] { change(false); }, std::string(kit::RED)));
    bar->addWidget(extra_tools::_button(frame.content, "Actualiser", [table, status, manager] { fill(table, status, *manager); },
                                        "#475569"));
    layout->addLayout(bar);

    fill(table, status, *manager);
    return frame.window;
}

}  // namespace

std::unique_ptr<kit::StartupStore> startup_store_for(GarrowApp& app) {
    if (Registry* registry = app.registry()) {
        kit::WindowsStartupPlaces places;
        places.user_folder = kit::startup_folder_under(startup_env_path("APPDATA"));
        places.all_users_folder = kit::startup_folder_under(startup_env_path("PROGRAMDATA"));
        return kit::make_windows_startup_store(*registry, std::move(places));
    }
    return kit::make_autostart_store(
        kit::autostart_places(env_text("XDG_CONFIG_HOME"), env_text("HOME"), env_text("XDG_CONFIG_DIRS")));
}

QWidget* open_startup_manager(GarrowApp& app) {
    return extra_tools::open_tool_window(app, "__startup_manager__", [&app] { return build_startup_window(app); });
}

}  // namespace tovrin::gui
