/*
 * Lists the programs started at logon and lets the user enable or disable one. A
 * kit::StartupManager built over the store from startup_store_for does the reading and changing,
 * and the panel only mirrors it. fill() refreshes the manager, shows its status text and rebuilds
 * the table in the order of manager_->items(), so a row's top-level index is its item's index.
 * change() passes the lowest selected index and refills only when the manager reports a change.
 */
#include "gui/tools/startup_manager_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;

namespace {

// selectedItems() is not ordered by row, so the smallest top-level index is kept: with rows 3 and
// 1 selected, 1 is returned. Items that are not top-level give -1 and are skipped, and with
// nothing selected the result is empty.
std::optional<std::size_t> first_selected(QTreeWidget* table) {
    std::optional<std::size_t> first;
    for (QTreeWidgetItem* item : table->selectedItems()) {
        const int index = table->indexOfTopLevelItem(item);
        if (index >= 0 && (!first || static_cast<std::size_t>(index) < *first)) first = static_cast<std::size_t>(index);
    }
    return first;
}

}  // namespace

std::unique_ptr<kit::StartupStore> startup_store_for(const AppServices& services) {
    // A registry in the services selects the Windows store with the Windows places; without one
    // the autostart store is used.
    if (services.registry) return kit::make_windows_startup_store(*services.registry, services.startup.windows);
    return kit::make_autostart_store(services.startup.autostart);
}

StartupManagerPanel::StartupManagerPanel(const PageContext& ctx, QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      manager_(std::make_unique<kit::StartupManager>(startup_store_for(*ctx.services), *ctx.dialogs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::S2);
    table_ = _tree(this, {"state", "name", "scope", "command"},
                   {{"state", "État"}, {"name", "Logiciel"}, {"scope", "Portée"}, {"command", "Commande"}},
                   {{"state", 85}, {"name", 180}, {"scope", 140}, {"command", 470}});
    table_->setObjectName("startup_table");
    // Several rows can be selected, but change() acts only on the first of them.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(table_, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(kit::S1);
    status_ = new QLabel(this);
    status_->setObjectName("startup_status");
    status_->setFont(ui_font(8));
    status_->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    // Wrapped beside the buttons rather than cut off by them on a narrow window.
    status_->setWordWrap(true);
    status_->setMinimumWidth(120);
    bar->addWidget(status_, 1);
    bar->addWidget(_button(ctx_, this, "Activer", [this] { change(true); }, std::string(kit::GREEN)));
    bar->addWidget(_button(ctx_, this, "Désactiver", [this] { change(false); }, std::string(kit::RED)));
    bar->addWidget(_button(ctx_, this, "Actualiser", [this] { fill(); }, std::string(kit::SLATE)));
    layout->addLayout(bar);

    fill();
}

void StartupManagerPanel::fill() {
    // The refresh runs before the table is cleared, so the rows rebuilt below come from the
    // refreshed items.
    status_->setText(qs(manager_->refresh()));
    table_->clear();
    for (const kit::StartupItem& item : manager_->items()) {
        auto* row = new QTreeWidgetItem(table_);
        row->setText(0, qs(item.enabled ? kit::STATE_ENABLED : kit::STATE_DISABLED));
        row->setText(1, qs(item.name));
        row->setText(2, qs(item.scope));
        row->setText(3, qs(item.command));
        // An item's note becomes the tooltip of all four columns, so hovering anywhere on the row
        // shows it.
        if (const std::string note = kit::startup_item_note(item); !note.empty()) {
            for (int c = 0; c < 4; ++c) row->setToolTip(c, qs(note));
        }
    }
}

void StartupManagerPanel::change(bool enable) {
    if (manager_->change(first_selected(table_), enable)) fill();
}

QWidget* open_startup_manager(const PageContext& ctx) {
    return open_tool_panel<StartupManagerPanel>(
        ctx, STARTUP_MANAGER_KIND, {.title = std::string(kit::STARTUP_TITLE), .subtitle = std::string(kit::startup_subtitle(ctx.host()))});
}

}  // namespace tovrin::gui
