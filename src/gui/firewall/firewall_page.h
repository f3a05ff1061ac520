#pragma once
// The Firewall page: the block rules table with its header sort, the status line, the
// spinner and the block, delete and refresh buttons. Widgets only; the rules, the reads and
// the scripts live on FirewallFeature. Without Windows Firewall it says so in one line.
#include <QPointer>
#include <memory>
#include <optional>

#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

class QLabel;
class QTreeView;
class QWidget;

namespace tovrin {
class FirewallFeature;
}

namespace tovrin::gui {

class CanvasView;
class FirewallTableModel;

class FirewallPage final : public Page {
public:
    FirewallPage(const PageContext& context, QWidget* page);
    ~FirewallPage() override;

    // Deletes the rule of the first selected row, after the feature's question.
    void delete_selected_firewall_rule();
    std::optional<int> selected_row() const;

    QTreeView* table() const { return table_; }
    QLabel* status_label() const { return status_; }
    QLabel* loader_label() const { return loader_; }

private:
    QWidget* build_bottom_bar(QWidget* card);
    void render_rows();
    void render_status();

    PageContext context_;
    FirewallFeature& feature_;
    QPointer<QTreeView> table_;
    FirewallTableModel* model_ = nullptr;
    QPointer<QLabel> status_;
    QPointer<QLabel> loader_;
    Notifier<>::Subscription rows_subscription_;
    Notifier<>::Subscription status_subscription_;
    // The folder walk's: its result is dropped once this page is gone (a rebuild).
    Workers walks_;
    BusyFlag walking_;
};

std::unique_ptr<Page> build_firewall_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
