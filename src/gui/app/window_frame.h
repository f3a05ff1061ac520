#pragma once
// The main window's frame, built as plain widgets: the header (logo, brand, clock, banner),
// the sidebar with its toggles, the content area and the version badge. The window fills the
// sidebar with its page buttons and the content area with its pages.
#include <QImage>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/app_state.h"
#include "core/look/shell_drawing.h"
#include "core/settings/resources.h"
#include "gui/app/page_context.h"

class QGridLayout;
class QLabel;
class QStackedLayout;
class QWidget;

namespace tovrin::gui {

class CanvasView;
class PromoCard;

// The frame's widgets that the window redraws and tests look at; rebuilt by every switch.
struct WindowFrame {
    struct NavButton {
        CanvasView* canvas;
        std::string label;
        std::string icon;
    };
    CanvasView* clock = nullptr;
    ClockCardItems clock_items;
    PromoCard* promo = nullptr;
    CanvasView* theme_toggle = nullptr;
    CanvasView* language_toggle = nullptr;
    QLabel* version_badge = nullptr;
    QWidget* nav_holder = nullptr;  // the page buttons' column
    QWidget* content = nullptr;
    QStackedLayout* content_stack = nullptr;  // one page frame each
    std::map<std::string, NavButton> nav_buttons;
    std::optional<std::string> nav_hover;

    CanvasView* nav_button(const std::string& key) const;
};

// A shipped image by file name; none when it is missing or unreadable.
std::optional<QImage> load_photo(const AppDirs& dirs, std::string_view filename);
// The shipped window icon, else the logo, else the drawn one.
QImage window_icon_for(const AppDirs& dirs);

// Row 0 of grid: logo, brand and subtitle, clock card and banner.
void build_header(QGridLayout* grid, QWidget* root, const PageContext& ctx, const AppState& state,
                  WindowFrame& frame);
// Row 1 of grid: the sidebar with the toggles, which call the switches, and the content area.
void build_body(QGridLayout* grid, QWidget* root, const PageContext& ctx, const AppState& state, WindowFrame& frame,
                std::function<void()> switch_theme, std::function<void()> switch_language);
// Row 2 of grid, under the content area.
void build_version_badge(QGridLayout* grid, QWidget* root, const DrawContext& draw, WindowFrame& frame);
QLabel* styled_label(const QString& text, const char* style, QWidget* parent);
// The clock's description says the time shown, to the minute; cheap to call on every tick.
void describe_clock_time(CanvasView* clock, Language lang, const std::string& time, const std::string& date);

}  // namespace tovrin::gui
