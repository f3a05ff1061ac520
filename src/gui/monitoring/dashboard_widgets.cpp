/*
 * Builds the pieces the Home page's cards are made of: styled labels, card frames that hand back
 * their column layout, fixed-height canvases that widen with their parent, and two-column grids of
 * padded cells. Each builder parents what it creates to the widget it is given, so Qt deletes it
 * along with that parent.
 */
#include "gui/monitoring/dashboard_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/app/style_names.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

QLabel* card_label(const QString& text, const char* style, int points, bool bold, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    set_tstyle(l, style);
    // The inline sheet adds only font size and weight; everything else comes from the style name
    // set just before.
    l->setStyleSheet(QString("font-size: %1pt; font-weight: %2;").arg(points).arg(bold ? "bold" : "normal"));
    return l;
}

QWidget* card_frame(QWidget* parent, QVBoxLayout*& column) {
    auto* card = new QWidget(parent);
    set_tstyle(card, "Card.TFrame");
    column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    return card;
}

CanvasView* stretched_canvas(int min_w, int height, const std::string& bg, QWidget* parent) {
    auto* canvas = new CanvasView(min_w, height, bg, parent);
    // Never narrower than drawn for: a page without room scrolls rather than draw items over each other.
    canvas->setMinimumSize(min_w, height);
    // A fixed height with the Fixed vertical policy stops layouts from stretching the canvas
    // vertically, while Expanding lets it take any width above min_w.
    canvas->setFixedHeight(height);
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return canvas;
}

QWidget* two_column_grid(QWidget* parent, std::size_t count, int pad_y, int right_margin,
                         const std::function<QWidget*(std::size_t, QWidget*)>& make) {
    auto* holder = new QWidget(parent);
    set_tstyle(holder, "Card.TFrame");
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (std::size_t i = 0; i < count; ++i) {
        QWidget* item = make(i, holder);
        auto* cell = new QWidget(holder);
        set_tstyle(cell, "Card.TFrame");
        auto* pad = new QVBoxLayout(cell);
        // Even indices go left and odd ones right; for example, i = 3 lands in row 1, column 1,
        // with 5 px on its left and right_margin on its right, so neighbouring cells are the left
        // cell's 5 px plus the right cell's 5 px apart.
        const bool left = i % 2 == 0;
        pad->setContentsMargins(left ? 0 : 5, pad_y, left ? 5 : right_margin, pad_y);
        pad->addWidget(item);
        grid->addWidget(cell, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    return holder;
}

}  // namespace tovrin::gui
