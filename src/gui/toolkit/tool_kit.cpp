/*
 * Builds the tool windows and their widgets. _window makes a dark top-level window, styled by its
 * own sheet, with a title, a subtitle and a scrolling content card, and places it with the kit's
 * geometry rules. A zero-delay callback then refits it to what the caller put inside and shifts it
 * by its cascade index. Windows are tagged with a kind property and found among the main window's
 * direct children, so open_tool_window can reuse an open one and mark_tool_window can count how
 * many are already open. ToolButton is a canvas-drawn button whose hover, pressed and enabled
 * state is redrawn through the kit's drawing; _entry ties a QLineEdit to a TextVar both ways, and
 * _tree builds a flat table.
 */
#include "gui/toolkit/tool_kit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QKeySequence>
#include <QStringList>
#include <QTreeWidget>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;

namespace {

// The kind string set by mark_tool_window; find_tool_windows matches windows by comparing it.
constexpr const char* KIND_PROPERTY = "tool_window_kind";
// How many windows of its kind were open when it opened: it sits beside them, not on them.
constexpr const char* CASCADE_PROPERTY = "tool_window_cascade";

// The screen's free area (less the taskbar) in the units widgets are laid out in.
QRect screen_area() {
    // With no primary screen, a fixed 1366x768 area is used instead.
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
    return {0, 0, 1366, 768};
}

// The window's own sheet wins over the main window's inherited one, so the theme never
// reaches a tool window.
QString tool_style_sheet() {
    // Built from the kit's colour constants; the object names in the selectors are the ones
    // _window gives the window, shell, labels, card and scroller. Zero-sized add-line and sub-line
    // rules hide the scroll arrows.
    const std::string sheet =
        "QWidget#tool_window { background-color: " + std::string(kit::BG) + "; }"
        "QWidget#tool_shell { background-color: " + std::string(kit::BG) + "; }"
        "QLabel#tool_title { color: " + std::string(kit::TEXT) + "; background: transparent; }"
        "QLabel#tool_subtitle { color: " + std::string(kit::MUTED) + "; background: transparent; }"
        "QFrame#tool_content { background-color: " + std::string(kit::CARD) + "; border: 1px solid " +
        std::string(kit::LINE) + "; }"
        "QFrame#tool_content QLabel { color: " + std::string(kit::TEXT) + "; border: none; background: transparent; }"
        "QLineEdit { background-color: " + std::string(kit::FIELD_BG) + "; color: " + std::string(kit::TEXT) +
        "; border: none; selection-background-color: " + std::string(kit::SELECTION_BG) +
        "; selection-color: " + std::string(kit::TEXT) + "; }"
        "QTreeView { background-color: " + std::string(kit::FIELD_BG) + "; color: " + std::string(kit::TEXT) +
        "; border: none; }"
        "QTreeView::item { height: 28px; }"
        "QTreeView::item:selected { background-color: " + std::string(kit::SELECTION_BG) + "; color: " +
        std::string(kit::TEXT) + "; }"
        "QHeaderView::section { background-color: " + std::string(kit::HEADING_BG) + "; color: " +
        std::string(kit::TEXT) + "; border: none; padding: 4px; font-weight: bold; }"
        "QScrollArea#tool_scroll { background: transparent; border: none; }"
        "QScrollBar:vertical { background: " + std::string(kit::BG) + "; width: 12px; border: none; }"
        "QScrollBar:horizontal { background: " + std::string(kit::BG) + "; height: 12px; border: none; }"
        "QScrollBar::handle { background: " + std::string(kit::BLUE) + "; border-radius: 3px; }"
        "QScrollBar::handle:vertical { min-height: 30px; margin: 2px 3px; }"
        "QScrollBar::handle:horizontal { min-width: 30px; margin: 3px 2px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";
    return qs(sheet);
}

// The minimum is set before the resize, so a smaller new minimum does not clamp the new size. The
// position is the free area's origin plus the geometry's offset, so g.x and g.y are relative to
// the free area.
void place(QWidget* window, const kit::ToolWindowGeometry& g, QPoint origin) {
    window->setMinimumSize(g.min_width, g.min_height);
    window->resize(g.width, g.height);
    window->move(origin.x() + g.x, origin.y() + g.y);
}

// Esc closes the window wherever its focus is.
void close_on_escape(QWidget* window) {
    // Parented to the window, the shortcut is deleted with it; the window-shortcut context makes
    // it fire whichever child has focus.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace

ToolWindow _window(const PageContext& ctx, const std::string& title, const std::string& subtitle, int width,
                   std::optional<int> min_height) {
    const QRect screen = screen_area();
    // The first geometry comes from the requested width and minimum height alone; the later fit
    // corrects it once the content is known.
    const kit::ToolWindowGeometry first = kit::tool_window_geometry(width, min_height, screen.width(), screen.height());

    // A child of the main window with the Qt::Window flag: a separate top-level that
    // find_tool_windows sees as a direct child. Deleting on close also clears every QPointer to
    // it.
    auto* window = new QWidget(ctx.window->main_window(), Qt::Window);
    window->setObjectName("tool_window");
    window->setAttribute(Qt::WA_DeleteOnClose);
    close_on_escape(window);
    // Without this attribute a plain QWidget does not paint the style sheet's background colour.
    window->setAttribute(Qt::WA_StyledBackground);
    window->setWindowTitle(qs(std::string(kit::APP_NAME) + " \u2014 " + title));
    window->setStyleSheet(tool_style_sheet());
    place(window, first, screen.topLeft());

    // Nesting: window, margin-free outer layout, shell, then a column holding the title, the
    // subtitle and the scroller that wraps the content card.
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* shell = new QWidget(window);
    shell->setObjectName("tool_shell");
    shell->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(shell);
    auto* column = new QVBoxLayout(shell);
    column->setContentsMargins(kit::S3, kit::S3, kit::S3, kit::S3);
    column->setSpacing(0);
    auto* heading = new QLabel(qs(title), shell);
    heading->setObjectName("tool_title");
    heading->setFont(ui_font(18, true));
    column->addWidget(heading, 0, Qt::AlignLeft);
    column->addSpacing(3);
    auto* sub = new QLabel(qs(subtitle), shell);
    sub->setObjectName("tool_subtitle");
    sub->setFont(ui_font(9));
    column->addWidget(sub, 0, Qt::AlignLeft);
    column->addSpacing(kit::S3);
    auto* content = new QFrame(shell);
    content->setObjectName("tool_content");
    content->setAttribute(Qt::WA_StyledBackground);
    // A window smaller than its content (a small screen, a large display scale) scrolls it.
    auto* scroller = new QScrollArea(shell);
    scroller->setObjectName("tool_scroll");
    scroller->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the content card follow the viewport's width; the viewport does not
    // fill its own background, so the shell's colour shows through.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(content);
    column->addWidget(scroller, 1);

    ctx.window->add_secondary_window(window);
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();

    // Once the caller has filled the content: grow to it, never past the screen.
    QPointer<QWidget> alive(window);
    QPointer<QWidget> shell_alive(shell);
    // The zero-delay callback runs only after the current call chain returns, so open_tool_panel
    // has already filled the content and set the cascade property. Both pointers are checked
    // because the window may be closed before then; an unmarked window reads cascade 0.
    ctx.workers->after(0, [alive, shell_alive, first] {
        if (!alive || !shell_alive) return;
        const QRect screen = screen_area();
        // The shell's size hint covers its margins, the title, the subtitle and the content
        // together.
        const QSize wanted = shell_alive->sizeHint();
        const kit::ToolWindowGeometry fit =
            kit::fit_tool_window(first, wanted.width(), wanted.height(), screen.width(), screen.height());
        place(alive,
              kit::cascade_tool_window(fit, alive->property(CASCADE_PROPERTY).toInt(), screen.width(), screen.height()),
              screen.topLeft());
    });
    return {window, content};
}

// No style sheet here: the window takes the main window's style through set_tstyle and is returned
// unshown, with the window serving as its own content.
ToolWindow _themed_window(const PageContext& ctx, const std::string& title, QSize size, QSize minimum) {
    QWidget* main = ctx.window->main_window();
    auto* window = new QWidget(main, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    close_on_escape(window);
    set_tstyle(window, "Root.TFrame");
    window->setWindowTitle(qs(std::string(kit::APP_NAME) + " - " + title));
    const QImage& icon = ctx.window->window_icon();
    if (!icon.isNull()) window->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    const QRect area = screen_area();
    // The size is clamped to the free area, then the minimum to the size: 1200x900 on a 1366x768
    // area becomes 1200x768, and a minimum of 800x800 becomes 800x768.
    size = size.boundedTo(area.size());
    window->resize(size);
    window->setMinimumSize(minimum.boundedTo(size));
    const QRect over = main->frameGeometry();
    // Centred over the main window's frame, but never at a negative position: a main window at
    // x=100 that is 600 wide gives 100 + (600 - 1000) / 2 = -100 for a 1000-wide window, clamped
    // to 0.
    window->move(std::max(0, over.x() + (over.width() - size.width()) / 2),
                 std::max(0, over.y() + (over.height() - size.height()) / 2));
    ctx.window->add_secondary_window(window);
    return {window, window};
}

void fill_with_panel(QWidget* content, QWidget* panel, int margin) {
    // The object name is what tool_panel<P> searches for.
    panel->setObjectName(TOOL_PANEL_NAME);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(panel);
}

std::vector<QWidget*> find_tool_windows(const PageContext& ctx, const std::string& kind) {
    const QString wanted = qs(kind);
    std::vector<QWidget*> found;
    // raise() moves a window to the end of its owner's children.
    for (QWidget* child : ctx.window->main_window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only direct children that are windows count, in child order, so the result is ordered by
        // raising.
        if (child->isWindow() && child->property(KIND_PROPERTY).toString() == wanted) found.push_back(child);
    }
    return found;
}

QWidget* find_tool_window(const PageContext& ctx, const std::string& kind) {
    const std::vector<QWidget*> found = find_tool_windows(ctx, kind);
    // The last in child order is the most recently raised window of the kind.
    return found.empty() ? nullptr : found.back();
}

void mark_tool_window(QWidget* window, const std::string& kind) {
    // A null window is ignored, so a build that returns none leaves open_tool_window returning
    // null.
    if (!window) return;
    const QString name = qs(kind);
    int before = 0;
    if (QWidget* owner = window->parentWidget()) {
        for (QWidget* child : owner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            before += child != window && child->isWindow() && child->property(KIND_PROPERTY).toString() == name;
    }
    window->setProperty(KIND_PROPERTY, name);
    window->setProperty(CASCADE_PROPERTY, before);
}

QWidget* open_tool_window(const PageContext& ctx, const std::string& kind, const std::function<QWidget*()>& build) {
    // build is not called when a window of the kind exists; a minimized one is restored first.
    if (QWidget* open = find_tool_window(ctx, kind)) {
        if (open->isMinimized()) open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    // An empty build function yields no window.
    QWidget* window = build ? build() : nullptr;
    mark_tool_window(window, kind);
    return window;
}

ToolButton::ToolButton(const PageContext& ctx, QWidget* parent, std::string text, std::function<void()> command,
                       std::string color, int width_chars)
    : CanvasView(kit::tool_button_width(width_chars), kit::TOOL_BUTTON_HEIGHT, std::string(kit::CARD), parent),
      workers_(ctx.workers),
      text_(std::move(text)),
      command_(std::move(command)),
      color_(std::move(color)) {
    // A fixed size keeps layouts from stretching the drawn button.
    setFixedSize(configured_width(), configured_height());
    setCursor(Qt::PointingHandCursor);
    make_pressable(std::string(kit::BLUE));
    setAccessibleName(qs(text_));
    on_enter = [this] {
        look_.hover = true;
        render();
    };
    // Leaving also drops the pressed look, so a press dragged off the button does not stay drawn
    // as pressed.
    on_leave = [this] {
        look_.hover = false;
        look_.pressed = false;
        render();
    };
    on_press = [this](double, double) {
        // A disabled button draws nothing and runs no command.
        if (!look_.enabled) return;
        look_.pressed = true;
        render();
        // The pressed look lasts 120 ms; the QPointer keeps the callback from touching a button
        // the command has destroyed.
        workers_->after(120, [alive = QPointer<ToolButton>(this)] {
            if (!alive) return;
            alive->look_.pressed = false;
            alive->render();
        });
        const auto run = command_;  // the command may close the window and this button
        if (run) run();
    };
    render();
}

void ToolButton::set_enabled(bool enabled) {
    look_.enabled = enabled;
    // Clearing pressed keeps a disabled button from staying drawn as pressed.
    look_.pressed = false;
    // A button that does nothing is not a stop for Tab.
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    render();
}

void ToolButton::render() {
    // Draws into the canvas's item list, then redraw shows it.
    kit::draw_tool_button(list(), text_, color_, configured_width(), look_);
    redraw();
}

ToolButton* _button(const PageContext& ctx, QWidget* parent, const std::string& text, std::function<void()> command,
                    const std::string& color, int width) {
    return new ToolButton(ctx, parent, text, std::move(command), color, width);
}

QLineEdit* _entry(QWidget* parent, TextVar* variable, int width) {
    auto* field = new QLineEdit(parent);
    field->setFont(ui_font(9));
    field->setFrame(false);
    const int char_w = field->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Width in widths of the character '0' plus 8 px: 40 characters at 7 px each give 288 px.
    field->setFixedWidth(char_w * width + 8);
    if (variable) {
        field->setText(qs(variable->get()));
        const TextVar::Token token = variable->subscribe([field](const std::string& value) {
            // Setting the text only when it differs stops the loop in which setText fires
            // textChanged, which sets the variable, which notifies this subscriber again.
            if (field->text().toStdString() != value) field->setText(qs(value));
        });
        QObject::connect(field, &QLineEdit::textChanged, field,
                         [variable](const QString& text) { variable->set(text.toStdString()); });
        // The subscription is dropped when the field is destroyed; the lambda holds the raw
        // variable, so the variable must still exist at that point.
        QObject::connect(field, &QObject::destroyed, [variable, token] { variable->unsubscribe(token); });
    }
    return field;
}

QTreeWidget* _tree(QWidget* parent, const std::vector<std::string>& columns,
                   const std::map<std::string, std::string>& headings, const std::map<std::string, int>& widths) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setFont(ui_font(9));
    tree->header()->setFont(ui_font(9, true));
    // Both scroll bars are always off; the table shows only what fits its height.
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setColumnCount(static_cast<int>(columns.size()));
    QStringList labels;
    QStringList keys;
    for (const std::string& key : columns) {
        const auto heading = headings.find(key);
        // A key without a heading gets an empty header label.
        labels << qs(heading == headings.end() ? std::string() : heading->second);
        keys << qs(key);
    }
    tree->setHeaderLabels(labels);
    // The keys are kept in the "columns" property, in column order.
    tree->setProperty("columns", keys);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const auto w = widths.find(columns[static_cast<std::size_t>(i)]);
        // A key missing from widths gets 140 px.
        tree->setColumnWidth(i, w == widths.end() ? 140 : w->second);
        tree->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return tree;
}

}  // namespace tovrin::gui
