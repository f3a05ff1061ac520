#pragma once
// The Downloads page and the tool row button that the Advanced tools page reuses.
#include <functional>
#include <memory>
#include <string>

#include "gui/app/page.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;
struct PageContext;

// A new canvas (not yet placed) drawing one tool row; command runs on the press.
CanvasView* _setup_tool_button(const PageContext& context, QWidget* parent, const std::string& name,
                               const std::string& category, const std::string& color, std::function<void()> command);

// A click that hands address to the system, or says what to install when nothing took it.
std::function<void()> address_opener(const PageContext& context, std::string address);

class DownloadsPage final : public Page {
public:
    DownloadsPage(const PageContext& context, QWidget* frame);
};

std::unique_ptr<Page> build_downloads_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
