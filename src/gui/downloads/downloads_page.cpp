/*
 * Builds the Downloads page as a two-column grid of tool rows, one per WEB_TOOLS entry. It also
 * holds the two helpers the rows are made from. _setup_tool_button draws a row on a canvas from a
 * shared look that the flash wiring changes around a press, then runs the given command.
 * address_opener builds that command: it hands a link to the window, and open_or_say speaks up
 * when nothing took it.
 */
#include "gui/downloads/downloads_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/downloads/downloads.h"
#include "core/app/workers.h"
#include "core/ports/open_failure.h"
#include "gui/app/page_context.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_button.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

std::function<void()> address_opener(const PageContext& context, std::string address) {
    // Only the needed context members and the address are captured, by value, so the closure does
    // not hold the context itself.
    return [window = context.window, dialogs = context.dialogs, lang = context.lang, host = context.host(),
            address = std::move(address)] {
        open_or_say([window](const std::string& a) { return window->open_address(a); }, address, dialogs, lang, host);
    };
}

CanvasView* _setup_tool_button(const PageContext& context, QWidget* parent, const std::string& name,
                               const std::string& category, const std::string& color, std::function<void()> command) {
    auto* canvas = stretched_canvas(TOOL_ROW_MIN_WIDTH, TOOL_ROW_HEIGHT, context.draw.color("card"), parent);
    canvas->setCursor(Qt::PointingHandCursor);
    canvas->setObjectName(qs("tool_" + name));
    const auto icon = context.window->brand_icon(name);
    if (icon) canvas->set_image("icon", *icon);
    // The look is shared by the redraw closure and the flash wiring, so a state set on press shows
    // at the next redraw.
    auto look = std::make_shared<ToolRowLook>();
    look->has_icon = icon.has_value();
    const Palette* palette = context.draw.palette;
    // The label, palette pointer and row texts are captured once, so redraws on resize or flash
    // need nothing further from the context.
    const std::string open_text = context.t("open");
    auto redraw = [canvas, look, palette, name, category, color, open_text] {
        draw_tool_row(canvas->list(), *palette, name, category, color, open_text, canvas->width(), *look);
        canvas->redraw();
    };
    canvas->make_pressable(palette_color(*palette, "accent"));
    canvas->setAccessibleName(qs(name));
    canvas->setAccessibleDescription(qs(open_text));
    // The flash timing goes through the context's workers, whose after call takes a delay in
    // milliseconds and a callback.
    wire_flash_button<ToolRowLook>(
        canvas, look, redraw,
        [workers = context.workers](int ms, std::function<void()> f) { workers->after(ms, std::move(f)); },
        std::move(command));
    return canvas;
}

std::unique_ptr<Page> build_downloads_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<DownloadsPage>(context, frame);
}

DownloadsPage::DownloadsPage(const PageContext& context, QWidget* frame) {
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(frame->contentsMargins());
    frame->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* card = card_frame(frame, column);
    outer->addWidget(card, 1);

    auto* title =
        card_label(qs(official_downloads_title(context.t("official_downloads"), context.lang == Language::fr)),
                   "CardTitle.TLabel", 12, true, card);
    title->setObjectName("downloads_title");
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(6);

    const auto& tools = WEB_TOOLS();
    // 3 px above and below each row; 10 px beside the right column.
    QWidget* grid_holder =
        two_column_grid(card, tools.size(), 3, 10, [&context, &tools](std::size_t i, QWidget* holder) {
            const WebTool& tool = tools[i];
            // The tool's fields are turned into std::string here because the helpers take strings.
            const std::string link(tool.link), name(tool.name);
            return _setup_tool_button(context, holder, name, std::string(tool.category), std::string(tool.color),
                                      address_opener(context, link));
        });
    column->addWidget(grid_holder, 0, Qt::AlignTop);
    column->addStretch(1);
}

}  // namespace tovrin::gui
