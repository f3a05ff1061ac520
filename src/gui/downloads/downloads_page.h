#pragma once
// The Downloads page and the tool row button that the Advanced tools page reuses.
#include <functional>
#include <memory>
#include <string>

#include "gui/app/page.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;
class GarrowApp;
struct PageContext;

// A new canvas (not yet placed) drawing one tool row; command runs on the press.
CanvasView* _setup_tool_button(const PageContext& ctx, QWidget* parent, const std::string& name,
                               const std::string& category, const std::string& color,
                               std::function<void()> command);

class DownloadsPage final : public Page {
public:
    DownloadsPage(GarrowApp& app, QWidget* frame);
};

std::unique_ptr<Page> build_setup_page(GarrowApp& app, QWidget* frame);

}  // namespace tovrin::gui
