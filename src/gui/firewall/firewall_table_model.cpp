/*
 * Gives a QTreeView the firewall rules as a flat six-column table. set_rules turns every rule into
 * six QStrings once, through firewall_row_values, and records whether its name is one of the
 * program's own; this happens inside a model reset. After that, data() only indexes those stored
 * arrays. Column widths, alignments and stretch flags come from one static layout, which the page
 * also reads when it sets up the header.
 */
#include "gui/firewall/firewall_table_model.h"

#include <QBrush>

#include "core/draw/kit.h"
#include "gui/app/qt_text.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

// Built once on first call; entry i describes column i. Only the third (path) and sixth (name)
// columns stretch.
const std::array<FirewallColumn, 6>& FIREWALL_COLUMN_LAYOUT() {
    static const std::array<FirewallColumn, 6> columns = {{
        {150, Qt::AlignLeft | Qt::AlignVCenter, false},
        {150, Qt::AlignLeft | Qt::AlignVCenter, false},
        {360, Qt::AlignLeft | Qt::AlignVCenter, true},
        {92, Qt::AlignCenter, false},
        {118, Qt::AlignCenter, false},
        {210, Qt::AlignLeft | Qt::AlignVCenter, true},
    }};
    return columns;
}

FirewallTableModel::FirewallTableModel(const Palette& palette, Language lang, std::array<QString, 6> headings,
                                       QObject* parent)
    : QAbstractTableModel(parent),
      lang_(lang),
      headings_(std::move(headings)),
      even_(qcolor(palette_color(palette, "input"))),
      odd_(qcolor(draw::_mix_color(palette_color(palette, "input"), palette_color(palette, "card"), 0.28))),
      text_(qcolor(palette_color(palette, "text"))),
      own_text_(qcolor(palette_color(palette, "vendor_system_text"))) {}

void FirewallTableModel::set_rules(const std::vector<FirewallRule>& rules) {
    // Both vectors are rebuilt between beginResetModel and endResetModel, so attached views
    // discard their old indexes and selection.
    beginResetModel();
    texts_.clear();
    own_.clear();
    texts_.reserve(rules.size());
    for (const auto& r : rules) {
        const auto values = firewall_row_values(r, lang_);
        std::array<QString, 6> q;
        for (std::size_t i = 0; i < 6; ++i) q[i] = qs(values[i]);
        texts_.push_back(std::move(q));
        // own_ is kept parallel to texts_: entry r tells data() which text colour row r gets.
        own_.push_back(is_own_firewall_rule(r.name));
    }
    endResetModel();
}

int FirewallTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a request for children, and rows in a flat table have none.
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

int FirewallTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant FirewallTableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Out-of-range indexes get an empty QVariant instead of reading past the vectors.
    if (row < 0 || row >= rowCount() || index.column() < 0 || index.column() >= 6) return {};
    const auto r = static_cast<std::size_t>(row);
    switch (role) {
        case Qt::DisplayRole:
            return texts_[r][static_cast<std::size_t>(index.column())];
        case Qt::TextAlignmentRole:
            return static_cast<int>(FIREWALL_COLUMN_LAYOUT()[static_cast<std::size_t>(index.column())].alignment);
        case Qt::BackgroundRole:
            // Striping follows row parity, so row 0 gets the input colour and row 1 the mixed one.
            return QBrush(row % 2 == 0 ? even_ : odd_);
        case Qt::ForegroundRole:
            return QBrush(own_[r] ? own_text_ : text_);
        default:
            return {};
    }
}

QVariant FirewallTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has content; vertical headers and unknown sections get nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= 6) return {};
    if (role == Qt::DisplayRole) return headings_[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(FIREWALL_COLUMN_LAYOUT()[static_cast<std::size_t>(section)].alignment);
    return {};
}

}  // namespace tovrin::gui
