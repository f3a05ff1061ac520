#pragma once
// Small builders the Home page's cards share.
#include <QString>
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

}  // namespace tovrin::gui
