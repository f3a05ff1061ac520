#pragma once
// Small builders the Home page's cards share.
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tovrin::gui {

class CanvasView;

QLabel* card_label(const QString& text, const char* style, int points, bool bold, QWidget* parent);
// A card frame; column receives its layout.
QWidget* card_frame(QWidget* parent, QVBoxLayout*& column);
// A canvas of fixed height that takes the width it is given.
CanvasView* stretched_canvas(int min_w, int height, const std::string& bg, QWidget* parent);
// count widgets made by make(i, holder) in two equal columns, row by row: pad_y above and
// below each, 5 px between the columns and right_margin beside the right one.
QWidget* two_column_grid(QWidget* parent, std::size_t count, int pad_y, int right_margin,
                         const std::function<QWidget*(std::size_t, QWidget*)>& make);

}  // namespace tovrin::gui
