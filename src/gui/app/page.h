#pragma once
// A page: the widgets and drawing of one sidebar page, built anew on every theme or language
// switch. It reads its features and never holds state that must survive a rebuild.
#include <memory>
#include <string_view>
#include <vector>

class QWidget;

namespace tovrin::gui {

struct PageContext;

class Page {
public:
    virtual ~Page() = default;
    // The tick's redraw; only while the page is shown in a window that can be seen, and once
    // more as soon as it can be seen again.
    virtual void draw_tick() {}
    // Pages with an animation step every 25 ms, under the same condition.
    virtual bool animates() const { return false; }
    virtual void animate() {}
};

// Builds a page's widgets into its empty frame from what the window gives every page.
using PageBuilder = std::unique_ptr<Page> (*)(const PageContext& context, QWidget* frame);

// The page table: one line for each page that has a builder.
struct PageSlot {
    std::string_view key;
    PageBuilder build;
};
const std::vector<PageSlot>& page_table();

}  // namespace tovrin::gui
