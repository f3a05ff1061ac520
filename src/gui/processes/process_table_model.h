#pragma once
// The process table's rows for a QTreeView: display texts computed once per render, stripe,
// vendor and hover colours as the table's row styles say.
#include <QAbstractTableModel>
#include <QColor>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/look/palette.h"
#include "core/processes/process_rows.h"

namespace tovrin::gui {

struct ProcessColumn {
    const char* key;
    int width;
    Qt::Alignment alignment;
    bool stretches;
};
// icon, name, cpu, ram, gpu, pid, publisher, state.
const std::array<ProcessColumn, 8>& PROCESS_COLUMNS();

class ProcessTableModel final : public QAbstractTableModel {
public:
    // tooltips: per heading, empty for none.
    ProcessTableModel(const Palette& palette, std::array<QString, 8> headings, QObject* parent = nullptr,
                      std::array<QString, 8> tooltips = {});

    // Replaces every row (at most PROCESS_TABLE_LIMIT are kept); the hover mark is dropped.
    void set_rows(const std::vector<ProcessRow>& rows);
    const ProcessRow* row_at(int row) const;
    // Row index of pid, or -1.
    int row_of(long long pid) const;
    const std::array<QString, 8>& values(int row) const { return texts_[static_cast<std::size_t>(row)]; }

    void set_hover(std::optional<int> row);
    std::optional<int> hover() const { return hover_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProcessRow> rows_;
    std::vector<std::array<QString, 8>> texts_;
    std::array<QString, 8> headings_;
    std::array<QString, 8> tooltips_;
    std::optional<int> hover_;
    QColor even_, odd_, text_;
    QColor row_hover_, row_hover_text_, vendor_system_, vendor_chip_;
};

}  // namespace tovrin::gui
