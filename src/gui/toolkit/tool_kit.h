#pragma once
// The tool windows' widgets: the golden-ratio window frame, the canvas push button, the text
// field and the table, and the one way a tool window is opened (open_tool_panel). Always dark
// and French, whatever the main window shows; the rules are in core/tools/tool_kit.h.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/host.h"
#include "core/app/text_var.h"
#include "core/app/workers.h"
#include "core/tools/advanced_tools.h"
#include "core/tools/tool_kit.h"
#include "gui/app/page_context.h"
#include "gui/widgets/canvas_view.h"

class QLineEdit;
class QTreeWidget;
class QVBoxLayout;

namespace tovrin::gui {

struct ToolWindow {
    QWidget* window = nullptr;
    QWidget* content = nullptr;  // where the panel goes
};

// A shown top-level window over the main window titled "Tovrin — title", sized and centred by
// the golden-ratio rule, grown to its content once the caller has filled it, raised and
// focused. It closes with the main window's next theme or language rebuild.
ToolWindow _window(const PageContext& ctx, const std::string& title, const std::string& subtitle,
                   int width = tovrin::extra_tools::DEFAULT_WINDOW_WIDTH, std::optional<int> min_height = std::nullopt);

// A window in the main window's theme and language instead ("Tovrin - title", its icon),
// width x height centred over it, not shown yet; it closes with the next rebuild too.
ToolWindow _themed_window(const PageContext& ctx, const std::string& title, QSize size, QSize minimum);

// The open windows of kind over the main window, the last raised last.
std::vector<QWidget*> find_tool_windows(const PageContext& ctx, const std::string& kind);
// The last raised of them, or none.
QWidget* find_tool_window(const PageContext& ctx, const std::string& kind);
// Marks a window over the main window as one of kind.
void mark_tool_window(QWidget* window, const std::string& kind);
// At most one window of kind: an open one is brought to the front; otherwise build makes one
// (with _window or _themed_window) and it is marked as kind. Returns the window shown.
QWidget* open_tool_window(const PageContext& ctx, const std::string& kind, const std::function<QWidget*()>& build);

inline constexpr const char* TOOL_PANEL_NAME = "tool_panel";

// How a tool window looks around its panel.
struct ToolWindowLook {
    std::string title;
    std::string subtitle;
    int width = tovrin::extra_tools::DEFAULT_WINDOW_WIDTH;
    std::optional<int> min_height;
    // Between the card's border and the panel. It lives in the layout: the card's style sheet
    // border sets the frame's own contents margins.
    int margin = tovrin::extra_tools::S3;
};

// The panel P of a tool window, or none.
template <typename P>
P* tool_panel(QWidget* window) {
    if (!window) return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(TOOL_PANEL_NAME))
        if (auto* panel = dynamic_cast<P*>(child)) return panel;
    return nullptr;
}

void fill_with_panel(QWidget* content, QWidget* panel, int margin);

// The one way a kit tool window opens: each call makes a new window of look, marked as kind,
// filled with P(ctx, content, args...), beside any already open. Returns the window.
template <typename P, typename... Args>
QWidget* open_tool_panel(const PageContext& ctx, const std::string& kind, const ToolWindowLook& look, Args&&... args) {
    const ToolWindow frame = _window(ctx, look.title, look.subtitle, look.width, look.min_height);
    fill_with_panel(frame.content, new P(ctx, frame.content, std::forward<Args>(args)...), look.margin);
    mark_tool_window(frame.window, kind);
    return frame.window;
}

class ToolButton : public CanvasView {
public:
    ToolButton(const PageContext& ctx, QWidget* parent, std::string text, std::function<void()> command,
               std::string color, int width_chars);
    void set_enabled(bool enabled = true);
    bool enabled() const { return look_.enabled; }
    const tovrin::extra_tools::ToolButtonLook& look() const { return look_; }

private:
    void render();

    Workers* workers_;
    std::string text_;
    std::function<void()> command_;
    std::string color_;
    tovrin::extra_tools::ToolButtonLook look_;
};

// A push button of max(92, width * 8.2) x 38 px; command runs on the press.
ToolButton* _button(const PageContext& ctx, QWidget* parent, const std::string& text, std::function<void()> command,
                    const std::string& color = std::string(tovrin::extra_tools::BLUE), int width = 18);

// A single-line field, width in characters; with variable, the two stay equal both ways.
// The variable must outlive the field.
QLineEdit* _entry(QWidget* parent, TextVar* variable = nullptr, int width = 40);

// A table with a header row and no tree column; columns are keys (kept in the "columns"
// property), headings and widths by key (140 px when missing), all left-aligned.
QTreeWidget* _tree(QWidget* parent, const std::vector<std::string>& columns,
                   const std::map<std::string, std::string>& headings, const std::map<std::string, int>& widths = {});

// Work on a worker thread, its result handed to on_gui on the GUI thread in a zero-delay
// callback, dropped when window is gone by then. work outlives the window: it holds shared
// ports and copies, never the window, its panel or anything they own.
template <typename Work, typename OnGui>
void run_for_window(const PageContext& ctx, QWidget* window, Work work, OnGui on_gui) {
    ctx.workers->run_then(std::move(work),
                          [alive = QPointer<QWidget>(window), on_gui = std::move(on_gui)](auto&... result) mutable {
                              if (alive) on_gui(result...);
                          });
}

}  // namespace tovrin::gui
