#pragma once
// The tool windows' widgets: the golden-ratio window frame, the canvas push button, the text
// field and the table. Always dark and French, whatever the main window shows; the rules
// are in core/tools/tool_kit.h.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/app/text_var.h"
#include "core/app/workers.h"
#include "core/tools/tool_kit.h"
#include "gui/widgets/canvas_view.h"

class QFrame;
class QLineEdit;
class QTreeWidget;

namespace tovrin::gui {
class GarrowApp;
}

namespace tovrin::gui::extra_tools {

using tovrin::extra_tools::BLUE;

struct ToolWindow {
    QWidget* window = nullptr;
    QFrame* content = nullptr;  // the card the caller fills
};

// A shown top-level window over parent titled "Tovrin — title", sized and centred by the
// golden-ratio rule, grown to its content once idle, raised and focused. It closes with the
// main window's next theme or language rebuild.
ToolWindow _window(GarrowApp& parent, const std::string& title, const std::string& subtitle,
                   int width = tovrin::extra_tools::DEFAULT_WINDOW_WIDTH, std::optional<int> min_height = std::nullopt);

// The open window of kind over app, or none.
QWidget* find_tool_window(GarrowApp& app, const std::string& kind);
// At most one window of each kind: an open one is brought to the front; otherwise build makes
// one (with _window) and it is marked as kind. Returns the window shown.
QWidget* open_tool_window(GarrowApp& app, const std::string& kind, const std::function<QWidget*()>& build);

class ToolButton : public CanvasView {
public:
    ToolButton(QWidget* parent, std::string text, std::function<void()> command, std::string color, int width_chars);
    void set_enabled(bool enabled = true);
    bool enabled() const { return look_.enabled; }
    const tovrin::extra_tools::ToolButtonLook& look() const { return look_; }

private:
    void render();

    std::string text_;
    std::function<void()> command_;
    std::string color_;
    tovrin::extra_tools::ToolButtonLook look_;
};

// A push button of max(92, width * 8.2) x 38 px; command runs on the press.
ToolButton* _button(QWidget* parent, const std::string& text, std::function<void()> command,
                    const std::string& color = std::string(BLUE), int width = 18);

// A single-line field, width in characters; with variable, the two stay equal both ways.
// The variable must outlive the field.
QLineEdit* _entry(QWidget* parent, TextVar* variable = nullptr, int width = 40);

// A table with a header row and no tree column; columns are keys (kept in the "columns"
// property), headings and widths by key (140 px when missing), all left-aligned.
QTreeWidget* _tree(QWidget* parent, const std::vector<std::string>& columns,
                   const std::map<std::string, std::string>& headings, const std::map<std::string, int>& widths = {});

// Work on a worker thread, its result handed to on_gui on the GUI thread in a zero-delay
// callback, dropped when window is gone by then.
template <typename Work, typename OnGui>
void run_for_window(Workers& workers, QWidget* window, Work work, OnGui on_gui) {
    workers.run_then(std::move(work), [alive = QPointer<QWidget>(window), on_gui = std::move(on_gui)](auto&... result) mutable {
        if (alive) on_gui(result...);
    });
}

}  // namespace tovrin::gui::extra_tools
