#include "gui/monitoring/dashboard_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/app/style_names.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

QLabel* card_label(const QString& text, const char* style, int points, bool bold, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    set_tstyle(l, style);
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
    canvas->setMinimumSize(0, height);
    canvas->setFixedHeight(height);
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return canvas;
}

}  // namespace tovrin::gui
