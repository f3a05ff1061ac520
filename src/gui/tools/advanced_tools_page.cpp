/*
 * Builds the Advanced tools page: a scrolling card with a title, a subtitle and a two-column grid
 * of launcher canvases from advanced_tool_rows, plus an action card when the feature reports a
 * context-menu switch. A row calls launch_tool, which hands the feature a callback that maps the
 * key it gets to a window opener; an internal command with no opener is drawn dimmed and does
 * nothing. The action card is redrawn from the feature's state on resize, hover, press and focus
 * changes, and the hit bounds that drawing returns drive both the mouse hit tests and the keyboard
 * focus items.
 */
#include "gui/tools/advanced_tools_page.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/draw/kit.h"
#include "core/text/strings.h"
#include "gui/app/page_context.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/downloads/downloads_page.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/tools/tool_openers.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"

namespace tovrin::gui {

std::unique_ptr<Page> build_advanced_tools_page(const PageContext& ctx, QWidget* frame) {
    return std::make_unique<AdvancedToolsPage>(ctx, frame);
}

AdvancedToolsPage::AdvancedToolsPage(const PageContext& ctx, QWidget* frame)
    : ctx_(ctx), feature_(ctx.feature<AdvancedToolsFeature>()) {
    auto* outer = new QVBoxLayout(frame);
    // The frame's margins move onto the layout and the frame's own are zeroed, so the spacing is
    // not applied twice.
    outer->setContentsMargins(frame->contentsMargins());
    frame->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollFrame(frame, *ctx_.draw.palette, "Panel.TFrame");
    scroll->setObjectName("advanced_scroll");
    outer->addWidget(scroll, 1);
    auto* inner = new QVBoxLayout(scroll->inner);
    inner->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // card_frame returns the card and fills column through its out-parameter.
    QWidget* card = card_frame(scroll->inner, column);
    inner->addWidget(card);

    column->addWidget(card_label(qs(ctx_.t("advanced_title")), "CardTitle.TLabel", 12, true, card), 0, Qt::AlignLeft);
    column->addSpacing(6);
    column->addWidget(card_label(qs(ctx_.t("advanced_subtitle")), "CardText.TLabel", 9, false, card), 0, Qt::AlignLeft);
    column->addSpacing(8);

    const auto rows = advanced_tool_rows(ctx_.draw, ctx_.host());
    // 4 px above and below each row; nothing beside the right column.
    QWidget* grid_holder = two_column_grid(card, rows.size(), 4, 0, [this, &rows](std::size_t i, QWidget* holder) {
        // rows_ takes the canvases in the order the grid asks for them.
        CanvasView* row = _advanced_tool_card(holder, rows[i]);
        rows_.push_back(row);
        return row;
    });
    column->addWidget(grid_holder);

    // Without the switch card_ stays null, and every later draw returns at once.
    if (feature_.has_context_menu_switch()) {
        column->addSpacing(10);
        build_classic_menu_card(card);
        column->addWidget(card_);
    }
    column->addStretch(1);
}

AdvancedToolsPage::~AdvancedToolsPage() {
    // The QPointer is null if the focus helper was already destroyed with the card.
    if (card_focus_) card_focus_->detach();
}

CanvasView* AdvancedToolsPage::_advanced_tool_card(QWidget* parent, const LauncherRow& row) {
    const std::string title = row.title, command = row.command;
    const bool internal = is_internal_tool_command(command);
    // Internal commands are looked up by their lowercased text; any other command always gets an
    // action.
    if (internal && !tool_window_opener(to_lower_ascii(command))) {
        // No window behind this key yet: shown dimmed, no action.
        CanvasView* canvas = _setup_tool_button(ctx_, parent, title, row.badge, row.color, {});
        canvas->setEnabled(false);
        canvas->setCursor(Qt::ArrowCursor);
        auto* dim = new QGraphicsOpacityEffect(canvas);
        dim->setOpacity(0.45);
        canvas->setGraphicsEffect(dim);
        return canvas;
    }
    return _setup_tool_button(ctx_, parent, title, row.badge, row.color,
                              [this, title, command] { launch_tool(title, command); });
}

void AdvancedToolsPage::launch_tool(const std::string& label, const std::string& command) {
    feature_.launch_tool(label, command, [this](const std::string& key) {
        const ToolWindowOpener open = tool_window_opener(key);
        // A key with no opener throws inside the callback, so the failure goes back through
        // feature_.launch_tool.
        if (!open) throw std::runtime_error(key + ": no window");
        open(ctx_);
    });
}

void AdvancedToolsPage::build_classic_menu_card(QWidget* parent) {
    card_ = stretched_canvas(CLASSIC_MENU_CARD_MIN_WIDTH, CLASSIC_MENU_CARD_HEIGHT, ctx_.draw.color("card"),
                             parent);
    card_->setObjectName("classic_menu_card");
    card_->setMouseTracking(true);
    card_->on_resize = [this](int, int) { draw_classic_menu_card(); };
    card_->on_motion = [this](double x, double y) {
        const auto key = draw::hit_test_bounds(x, y, classic_menu_action_bounds_);
        card_->setCursor(key ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Redraws only when the hovered action changes, not on every mouse move.
        if (key != hover_) {
            hover_ = key;
            draw_classic_menu_card();
        }
    };
    card_->on_leave = [this] {
        hover_.reset();
        card_->unsetCursor();
        draw_classic_menu_card();
    };
    card_->on_press = [this](double x, double y) {
        const auto key = draw::hit_test_bounds(x, y, classic_menu_action_bounds_);
        if (!key) return;
        pressed_ = key;
        draw_classic_menu_card();
        QPointer<CanvasView> alive(card_);
        // The pressed look lasts 130 ms and is skipped when the card is gone by then.
        ctx_.workers->after(130, [this, alive] {
            if (!alive) return;
            pressed_.reset();
            draw_classic_menu_card();
        });
        // Restart changes no setting, so the card is not redrawn; "enable" turns the menu on and
        // any other key turns it off.
        if (*key == "restart") {
            feature_.restart_explorer();
            return;
        }
        // The question may run a nested event loop; the card is read back after it.
        feature_.set_classic_context_menu(*key == "enable");
        // The card may be destroyed while the question's nested loop runs, hence the check.
        if (alive) draw_classic_menu_card();
    };
    card_->setAccessibleDescription(qs(ctx_.t("classic_menu_title")));
    card_focus_ = new CanvasItemFocus(
        card_, ctx_.draw.color("accent"),
        [this] {
            // Focus items are rebuilt from the current bounds each time; "restart" is labelled
            // with the restart_explorer text and the other keys with their own text.
            std::vector<CanvasItemFocus::Item> items;
            for (const auto& [key, bounds] : classic_menu_action_bounds_)
                items.push_back({key, bounds, qs(ctx_.t(key == "restart" ? "restart_explorer" : key))});
            return items;
        },
        [this] { draw_classic_menu_card(); });
    draw_classic_menu_card();
}

void AdvancedToolsPage::draw_classic_menu_card() {
    if (!card_) return;
    // The registry is read on every redraw, so a change made elsewhere shows at once.
    classic_menu_action_bounds_ = ::tovrin::draw_classic_menu_card(
        card_->list(), ctx_.draw, feature_.is_classic_context_menu_enabled(), card_->width(), hover_, pressed_);
    // The focus decoration is drawn after the card, so it sits on top of it.
    if (card_focus_) card_focus_->decorate(card_->list());
    card_->redraw();
}

}  // namespace tovrin::gui
