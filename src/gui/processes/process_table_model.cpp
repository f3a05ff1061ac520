/*
 * Holds the process table's rows for a Qt view and answers its queries. set_rows copies at most
 * PROCESS_TABLE_LIMIT rows and formats every cell's text once, so data only indexes into texts_,
 * where texts_[i] holds row i's eight texts in PROCESS_COLUMNS order. All colours are resolved
 * from the palette once, at construction. The hover row is one optional index: set_rows drops it,
 * and set_hover signals only the rows whose colours change.
 */
#include "gui/processes/process_table_model.h"

#include <QBrush>

#include "core/draw/kit.h"
#include "gui/app/qt_text.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

const std::array<ProcessColumn, 8>& PROCESS_COLUMNS() {
    // A function-local static, built on the first call and then shared by every caller; its order
    // is the column order used by data and headerData.
    static const std::array<ProcessColumn, 8> columns = {{
        {"icon", 46, Qt::AlignCenter, false},
        {"name", 190, Qt::AlignLeft | Qt::AlignVCenter, true},
        {"cpu", 60, Qt::AlignRight | Qt::AlignVCenter, false},
        {"ram", 86, Qt::AlignRight | Qt::AlignVCenter, false},
        {"gpu", 60, Qt::AlignRight | Qt::AlignVCenter, false},
        {"pid", 66, Qt::AlignCenter, false},
        {"publisher", 112, Qt::AlignLeft | Qt::AlignVCenter, true},
        {"state", 74, Qt::AlignCenter, false},
    }};
    return columns;
}

ProcessTableModel::ProcessTableModel(const Palette& palette, std::array<QString, 8> headings, QObject* parent,
                                     std::array<QString, 8> tooltips)
    : QAbstractTableModel(parent),
      headings_(std::move(headings)),
      tooltips_(std::move(tooltips)),
      even_(qcolor(palette_color(palette, "input"))),
      odd_(qcolor(draw::_mix_color(palette_color(palette, "input"), palette_color(palette, "card"), 0.28))),
      text_(qcolor(palette_color(palette, "text"))),
      row_hover_(qcolor(palette_color(palette, "row_hover"))),
      row_hover_text_(qcolor(palette_color(palette, "row_hover_text"))),
      vendor_system_(qcolor(palette_color(palette, "vendor_system_text"))),
      vendor_chip_(qcolor(palette_color(palette, "vendor_chip_text"))) {}

void ProcessTableModel::set_rows(const std::vector<ProcessRow>& rows) {
    // The whole set is replaced, so a model reset is used instead of per-row signals; views drop
    // their persistent indices and selections with it.
    beginResetModel();
    // Rows past PROCESS_TABLE_LIMIT are dropped, and empty input leaves an empty model.
    const std::size_t n = std::min(rows.size(), PROCESS_TABLE_LIMIT);
    rows_.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
    texts_.clear();
    texts_.reserve(n);
    for (const auto& r : rows_) {
        const auto values = process_table_values(r);
        std::array<QString, 8> q;
        for (std::size_t i = 0; i < 8; ++i) q[i] = qs(values[i]);
        texts_.push_back(std::move(q));
    }
    // The old hover index may now point at a different process, so it is dropped inside the reset,
    // which needs no separate dataChanged.
    hover_.reset();
    endResetModel();
}

const ProcessRow* ProcessTableModel::row_at(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

int ProcessTableModel::row_of(long long pid) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].pid == pid) return static_cast<int>(i);
    return -1;
}

void ProcessTableModel::set_hover(std::optional<int> row) {
    // An index outside the rows counts as no hover, so pointing past the last row behaves like
    // leaving the table.
    if (row && !row_at(*row)) row.reset();
    if (row == hover_) return;
    const auto previous = hover_;
    hover_ = row;
    // Only the old and the new row get dataChanged, for background and foreground across columns 0
    // to 7, and an empty side is skipped; for example, moving from row 2 to row 5 repaints just
    // rows 2 and 5.
    for (const auto& r : {previous, row})
        if (r && row_at(*r)) emit dataChanged(index(*r, 0), index(*r, 7), {Qt::BackgroundRole, Qt::ForegroundRole});
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
    const ProcessRow* row = row_at(index.row());
    // Rows or columns out of range give an empty QVariant, which the view reads as no data.
    if (!row || index.column() < 0 || index.column() >= 8) return {};
    const bool hovered = hover_ == index.row();
    switch (role) {
        case Qt::DisplayRole:
            return texts_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
        case Qt::TextAlignmentRole:
            return static_cast<int>(PROCESS_COLUMNS()[static_cast<std::size_t>(index.column())].alignment);
        case Qt::BackgroundRole:
            if (hovered) return QBrush(row_hover_);
            // Stripes follow the row index: row 0 is even and row 1 is odd.
            return QBrush(index.row() % 2 == 0 ? even_ : odd_);
        case Qt::ForegroundRole:
            // The hover text wins over a vendor's: it is the one made for the hover background.
            if (hovered) return QBrush(row_hover_text_);
            // Vendors are matched by exact string, so any other spelling falls through to the
            // plain text colour.
            if (row->vendor == "Windows" || row->vendor == "Microsoft") return QBrush(vendor_system_);
            if (row->vendor == "NVIDIA" || row->vendor == "AMD" || row->vendor == "Intel")
                return QBrush(vendor_chip_);
            return QBrush(text_);
        default:
            return {};
    }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 8) return {};
    if (role == Qt::DisplayRole) return headings_[static_cast<std::size_t>(section)];
    // An empty tooltip yields no tooltip at all rather than a blank one.
    if (role == Qt::ToolTipRole && !tooltips_[static_cast<std::size_t>(section)].isEmpty())
        return tooltips_[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(PROCESS_COLUMNS()[static_cast<std::size_t>(section)].alignment);
    return {};
}

}  // namespace tovrin::gui
