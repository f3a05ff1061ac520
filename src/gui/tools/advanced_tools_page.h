#pragma once
// The Advanced tools page: the 14 launcher rows and the Windows 11 context-menu card.
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tools/advanced_tools.h"
#include "core/tools/advanced_tools_drawing.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"
#include "gui/widgets/canvas_items.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;

class AdvancedToolsPage final : public Page {
public:
    AdvancedToolsPage(const PageContext& ctx, QWidget* frame);
    ~AdvancedToolsPage() override;

    // launch_tool(label, command) of the feature, with the window openers of the table.
    void launch_tool(const std::string& label, const std::string& command);
    void draw_classic_menu_card();

    const std::vector<CanvasView*>& rows() const { return rows_; }
    CanvasView* classic_menu_card() const { return card_; }  // none without a registry
    const ActionBounds& classic_menu_action_bounds() const { return classic_menu_action_bounds_; }
    CanvasItemFocus* classic_menu_focus() const { return card_focus_; }

private:
    CanvasView* _advanced_tool_card(QWidget* parent, const LauncherRow& row);
    void build_classic_menu_card(QWidget* parent);

    PageContext ctx_;
    AdvancedToolsFeature& feature_;
    std::vector<CanvasView*> rows_;
    CanvasView* card_ = nullptr;
    QPointer<CanvasItemFocus> card_focus_;  // the card's child
    ActionBounds classic_menu_action_bounds_;
    std::optional<std::string> hover_;
    std::optional<std::string> pressed_;
};

std::unique_ptr<Page> build_advanced_tools_page(const PageContext& ctx, QWidget* frame);

}  // namespace tovrin::gui
