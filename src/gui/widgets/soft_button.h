#pragma once
// A rounded canvas button with hover and press colours; the caller places it.
#include <functional>
#include <string>

#include "core/look/palette.h"
#include "gui/widgets/canvas_view.h"

class QWidget;

namespace tovrin {
class Workers;
}

namespace tovrin::gui {

// Items are tagged "body", "shine" and "text". bg empty: the card colour of palette.
// command runs on the press, by pointer or by Enter and Space; it may destroy the button.
// The text is its accessible name. The press colour fades back through
// workers.
CanvasView* _soft_button(QWidget* parent, Workers& workers, const Palette& palette, const std::string& text,
                         const std::string& color, std::function<void()> command, int width = 92, int height = 28,
                         const std::string& bg = "");

}  // namespace tovrin::gui
