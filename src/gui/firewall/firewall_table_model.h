#pragma once
// The firewall table's rows for a QTreeView: texts computed once per render, alternating
// stripes, the program's own rules in their own text colour.
#include <QAbstractTableModel>
#include <QColor>
#include <array>
#include <vector>

#include "core/app/language.h"
#include "core/look/palette.h"
#include "core/firewall/firewall_rules.h"

namespace tovrin::gui {

struct FirewallColumn {
    int width;
    Qt::Alignment alignment;
    bool stretches;
};
inline constexpr int FIREWALL_MIN_COLUMN_WIDTH = 54;
// In FIREWALL_COLUMNS order.
const std::array<FirewallColumn, 6>& FIREWALL_COLUMN_LAYOUT();

class FirewallTableModel final : public QAbstractTableModel {
public:
    FirewallTableModel(const Palette& palette, Language lang, std::array<QString, 6> headings,
                       QObject* parent = nullptr);

    void set_rules(const std::vector<FirewallRule>& rules);
    const std::array<QString, 6>& values(int row) const { return texts_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Language lang_;
    std::vector<std::array<QString, 6>> texts_;
    std::vector<bool> own_;
    std::array<QString, 6> headings_;
    QColor even_, odd_, text_, own_text_;
};

}  // namespace tovrin::gui
