/*
 * Builds the Firewall page's widgets and keeps them in step with FirewallFeature. The constructor
 * lays a card out top to bottom: a title, a hint, a header row with a loader label, a QTreeView
 * over a FirewallTableModel with its own scrollbar, and a bottom bar of status text and buttons.
 * The page subscribes to the feature's rows_changed and status_changed notifiers. On each one it
 * either refills the model from shown_rules or rereads the status and loader texts. A header click
 * asks the feature to sort and then draws the arrow from last_sort, after the rows have been
 * redrawn.
 */
#include "gui/firewall/firewall_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/firewall/firewall_feature.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/firewall/firewall_table_model.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

// Factory the page registry calls; the frame becomes the page's root widget.
std::unique_ptr<Page> build_firewall_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<FirewallPage>(context, frame);
}

FirewallPage::FirewallPage(const PageContext& context, QWidget* page)
    : context_(context), feature_(context.feature<FirewallFeature>()), walks_(context.workers->scope()) {
    const DrawContext& ctx = context_.draw;
    auto* outer = new QVBoxLayout(page);
    // The page's margins move onto the layout and the page's own are zeroed, so they are not
    // applied twice.
    outer->setContentsMargins(page->contentsMargins());
    page->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // card_frame fills column through its out-parameter, and every later addWidget goes into that
    // column.
    QWidget* card = card_frame(page, column);
    outer->addWidget(card, 1);

    auto* title = card_label(qs(context_.t("firewall_title")), "CardTitle.TLabel", 12, true, card);
    title->setObjectName("firewall_title");
    column->addWidget(title);
    column->addSpacing(6);
    if (!feature_.available()) {
        // Nothing to read and nothing to block here: one line, no table, no buttons.
        auto* only = card_label(qs(context_.t("firewall_windows_only")), "CardText.TLabel", 9, true, card);
        only->setObjectName("firewall_windows_only");
        only->setWordWrap(true);
        column->addWidget(only);
        column->addStretch(1);
        return;
    }
    auto* hint = card_label(qs(context_.t("firewall_hint")), "CardText.TLabel", 9, false, card);
    hint->setWordWrap(true);
    // Long hint text wraps within 900 pixels instead of widening the card.
    hint->setMaximumWidth(900);
    column->addWidget(hint);
    column->addSpacing(8);

    auto* header_row = new QHBoxLayout();
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->addWidget(card_label(qs(context_.t("firewall_rules")), "CardTitle.TLabel", 10, true, card));
    header_row->addStretch(1);
    // Starts empty; render_status fills it with the feature's loader text.
    loader_ = new QLabel(card);
    loader_->setObjectName("firewall_loader");
    loader_->setStyleSheet(qs("color: " + ctx.color("accent") + "; background-color: " + ctx.color("card") +
                              "; font-family: 'Segoe UI'; font-size: 8pt; font-weight: bold;"));
    header_row->addWidget(loader_);
    column->addLayout(header_row);
    column->addSpacing(6);

    auto* table_row = new QHBoxLayout();
    table_row->setContentsMargins(0, 0, 0, 0);
    table_row->setSpacing(0);
    // Order matters: these six headings fill the model's columns 0 to 5, which must match
    // FIREWALL_COLUMN_LAYOUT's entries. The folder and path headings are picked by language here;
    // the others come from the text catalogue.
    const std::array<QString, 6> headings = {
        pick(context_.lang, "Dossier", "Folder"), "Application",
        pick(context_.lang, "Chemin", "Path"),    qs(context_.t("firewall_direction")),
        qs(context_.t("firewall_enabled")),       qs(context_.t("firewall_name"))};
    table_ = new QTreeView(card);
    table_->setObjectName("firewall_table");
    // Parented to the table, so the model is deleted with it.
    model_ = new FirewallTableModel(*ctx.palette, context_.lang, headings, table_);
    table_->setModel(model_);
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setItemsExpandable(false);
    table_->setAllColumnsShowFocus(true);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(24 * 13);  // the heading and twelve rows
    auto* header = table_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    // Users cannot drag any column narrower than 54 pixels.
    header->setMinimumSectionSize(FIREWALL_MIN_COLUMN_WIDTH);
    // Each column gets its width and resize mode from the shared layout: the path and name columns
    // stretch to take spare width, and the other four can be resized by hand.
    for (std::size_t i = 0; i < FIREWALL_COLUMN_LAYOUT().size(); ++i) {
        const auto& c = FIREWALL_COLUMN_LAYOUT()[i];
        header->resizeSection(static_cast<int>(i), c.width);
        header->setSectionResizeMode(static_cast<int>(i), c.stretches ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    header->setSortIndicatorShown(true);
    // table_ is the context object, so this connection ends when the table is destroyed.
    QObject::connect(header, &QHeaderView::sectionClicked, table_, [this](int section) {
        if (section >= 0) feature_.sort_firewall_rules(static_cast<std::size_t>(section));
        // After render_rows: the arrow is only for the order a click made.
        const auto sort = feature_.last_sort();
        // With no recorded sort, no arrow is set; a true second member means descending, for
        // example (2, true) points the path column downward.
        if (table_ && sort)
            table_->header()->setSortIndicator(static_cast<int>(sort->first),
                                               sort->second ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    table_row->addWidget(table_, 1);
    // The custom scrollbar drives the view through vertical_view_command, and follow_vertical_view
    // keeps its thumb in step when the view scrolls by itself.
    auto* bar = new ModernVerticalScrollbar(card, *ctx.palette, vertical_view_command(table_), ctx.color("card"));
    follow_vertical_view(bar, table_);
    table_row->addWidget(bar);
    column->addLayout(table_row, 1);
    column->addSpacing(6);
    column->addWidget(build_bottom_bar(card));

    rows_subscription_ = feature_.rows_changed.subscribe([this] { render_rows(); });
    status_subscription_ = feature_.status_changed.subscribe([this] { render_status(); });
    // A rebuilt page shows what was read last, without reading again.
    if (feature_.firewall_loaded()) feature_.show_default_order();
    // Both renders run once here, so the table and labels are filled before any notification
    // arrives.
    render_rows();
    render_status();
}

FirewallPage::~FirewallPage() = default;

// A 36-pixel strip: the status label takes all spare width, and the buttons keep their fixed sizes
// on its right.
QWidget* FirewallPage::build_bottom_bar(QWidget* card) {
    const DrawContext& ctx = context_.draw;
    auto* bar = new QWidget(card);
    set_tstyle(bar, "Card.TFrame");
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    status_ = card_label({}, "CardText.TLabel", 9, false, bar);
    status_->setObjectName("firewall_status");
    row->addWidget(status_, 1);
    // Each entry's key is used both as its label's catalogue key and as the button's object name;
    // color is a palette key.
    struct Button {
        const char* key;
        const char* color;
        int width;
        std::function<void()> run;
    };
    const Button buttons[] = {
        {"firewall_block_file", "accent", 126, [this] { feature_.block_firewall_file(); }},
        {"firewall_block_folder", "accent", 136, [this] { feature_.block_firewall_folder(walks_, walking_); }},
        {"firewall_delete_rule", "danger", 124, [this] { delete_selected_firewall_rule(); }},
        {"refresh", "warn", 92, [this] { feature_.refresh_firewall_rules_async(); }},
    };
    for (const auto& b : buttons) {
        auto* button = _soft_button(bar, *context_.workers, *ctx.palette, context_.t(b.key), ctx.color(b.color), b.run,
                                    b.width, 28, ctx.color("card"));
        button->setObjectName(qs(b.key));
        // Fixed again after creation so the layout cannot stretch or shrink the button.
        button->setFixedSize(b.width, 28);
        row->addWidget(button);
    }
    return bar;
}

// Returns the lowest selected row index, because with extended selection the first entry of
// selectedRows need not be the topmost. For example, selecting rows 7, 3 and 5 returns 3. The
// result is nullopt when the table is gone or nothing is selected.
std::optional<int> FirewallPage::selected_row() const {
    if (!table_) return std::nullopt;
    const auto selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    int first = selected.first().row();
    for (const auto& index : selected) first = std::min(first, index.row());
    return first;
}

void FirewallPage::delete_selected_firewall_rule() {
    // The row index can be passed straight to the feature because the model holds shown_rules in
    // their order, with no sorting proxy in between.
    if (const auto row = selected_row()) feature_.delete_firewall_rule_at(static_cast<std::size_t>(*row));
}

void FirewallPage::render_rows() {
    if (!table_) return;
    table_->header()->setSortIndicator(-1, Qt::AscendingOrder);  // rows come in their listing order
    // set_rules resets the model, so any current selection is dropped.
    model_->set_rules(feature_.shown_rules());
}

// Both labels are QPointers, so each one is checked before its text is set.
void FirewallPage::render_status() {
    if (status_) status_->setText(qs(feature_.firewall_status()));
    if (loader_) loader_->setText(qs(feature_.firewall_loader_text()));
}

}  // namespace tovrin::gui
