// Navigation: the frame around the pages, the page buttons, page switching.
#include <algorithm>
#include <cstddef>
#include <string>

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/app/language.h"
#include "core/look/navigation.h"
#include "gui/app/garrow_app.h"
#include "gui/app/page.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

namespace {

// A page never gets less room than its layout asks for: when the window is smaller than that
// (a small screen, a large display scale) the page scrolls instead of being cut or squeezed.
QScrollArea* page_scroller(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Being resizable, the page is stretched to fill the viewport until the viewport gets smaller
    // than the page's minimum, and the scroll bars appear from then on.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet("QScrollArea { background: transparent; border: none; }");
    // Together with the transparent sheet, this lets the panel style behind show through instead
    // of a filled viewport.
    area->viewport()->setAutoFillBackground(false);
    return area;
}

// The stacked widget that holds page: its scroller.
QWidget* page_holder(QWidget* page, QWidget* content) {
    // Walks up from page until it reaches the widget whose parent is content, which is the
    // scroller holding the page; if the walk runs off the top, page itself is returned.
    QWidget* holder = page;
    while (holder && holder->parentWidget() != content) holder = holder->parentWidget();
    return holder ? holder : page;
}

}  // namespace

void GarrowApp::_build_layout() {
    // Reuses the top-level layout if one is already set, else creates it; the cast assumes that
    // any existing layout is a QVBoxLayout.
    auto* outer = layout() ? static_cast<QVBoxLayout*>(layout()) : new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    root_frame_ = new QWidget(this);
    root_frame_->setObjectName("root_frame");
    set_tstyle(root_frame_, "Root.TFrame");
    outer->addWidget(root_frame_);

    auto* grid = new QGridLayout(root_frame_);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // Column 0 is at least 228 wide and never grows, while column 1 and row 1 take all the extra
    // space.
    grid->setColumnMinimumWidth(0, 228);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    build_header(grid, root_frame_, context_, state_, frame_);
    build_body(grid, root_frame_, context_, state_, frame_, [this] { switch_theme(); }, [this] { switch_language(); });
    // Pages are built after the header and body because _create_page adds widgets to
    // frame_.content, frame_.content_stack and frame_.nav_holder, which must already exist.
    _build_pages();
    // Tab walks the page buttons in their order, then the toggles under them, before the page.
    QWidget* previous = nullptr;
    // Pages without a nav button are skipped, so the chain links only the buttons that exist.
    for (const auto& info : PAGES()) {
        QWidget* next = frame_.nav_button(std::string(info.key));
        if (previous && next) QWidget::setTabOrder(previous, next);
        if (next) previous = next;
    }
    if (previous) QWidget::setTabOrder(previous, frame_.theme_toggle);
    QWidget::setTabOrder(frame_.theme_toggle, frame_.language_toggle);
    // Runs after every button exists, since show_page redraws each entry of frame_.nav_buttons to
    // mark the selected one.
    show_page("accueil");
    build_version_badge(grid, root_frame_, context_.draw, frame_);
}

void GarrowApp::_build_pages() {
    for (const auto& info : PAGES()) {
        const std::string label = page_label(info, state_.lang);
        QWidget* frame = _create_page(std::string(info.key), label, std::string(info.icon));
        const auto& table = page_table();
        // Linear search of the page table by key; a matching row with a null builder counts as no
        // builder.
        const auto slot = std::find_if(table.begin(), table.end(), [&](const PageSlot& s) { return s.key == info.key; });
        if (slot != table.end() && slot->build) {
            // _create_page has just appended this page's record, so back() is that record; the
            // Page kept there is what page_object returns.
            pages_.back().page = slot->build(context_, frame);
            continue;
        }
        // Features fill their page; until then it carries its title.
        auto* col = new QVBoxLayout(frame);
        // The layout takes over the frame's margins (top 0 for accueil, 28 for the rest) and the
        // frame's own are cleared, so they are not applied twice.
        col->setContentsMargins(frame->contentsMargins());
        frame->setContentsMargins(0, 0, 0, 0);
        auto* title = styled_label(qs(label), "PanelText.TLabel", frame);
        title->setObjectName("page_title");
        title->setStyleSheet("font-size: 16pt; font-weight: bold;");
        col->addWidget(title, 0, Qt::AlignTop | Qt::AlignLeft);
        col->addStretch(1);
    }
}

QWidget* GarrowApp::_create_page(const std::string& key, const std::string& label, const std::string& icon) {
    QScrollArea* scroller = page_scroller(frame_.content);
    scroller->setObjectName(qs("scroll_" + key));
    auto* page = new QWidget(scroller);
    page->setObjectName(qs("page_" + key));
    set_tstyle(page, "Panel.TFrame");
    page->setContentsMargins(8, key == "accueil" ? 0 : 28, 8, 8);
    scroller->setWidget(page);
    frame_.content_stack->addWidget(scroller);
    // The Page object starts empty and is set by _build_pages once a builder has run.
    pages_.push_back({key, page, nullptr});

    auto* button = new CanvasView(NAV_BUTTON_WIDTH, NAV_BUTTON_HEIGHT, context_.draw.color("bg"), frame_.nav_holder);
    button->setObjectName(qs("nav_" + key));
    button->setFixedHeight(NAV_BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    button->on_press = [this, key](double, double) { show_page(key); };
    // Up and Down move the focus along the buttons; Enter or Space opens the page, so
    // walking past a page does not load it.
    button->make_pressable(context_.draw.color("accent"));
    button->setAccessibleName(qs(label));
    button->setAccessibleDescription(
        qs(std::string(pick(context_.lang, "Ouvre la page ", "Opens the page ")) + label));
    // Returns true when the key is handled. Up and Down step one button and stop at the ends,
    // while Home and End jump to the first or last. With 9 pages, Down on index 8 stays at 8 and
    // Up on index 0 stays at 0. Any other key returns false, leaving it to the default handling.
    button->on_key = [this, key](int pressed) {
        const auto& pages = PAGES();
        const auto at = std::find_if(pages.begin(), pages.end(), [&](const PageInfo& p) { return p.key == key; });
        if (at == pages.end()) return false;
        const std::ptrdiff_t index = at - pages.begin();
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(pages.size()) - 1;
        std::ptrdiff_t target = index;
        if (pressed == Qt::Key_Up) target = std::max<std::ptrdiff_t>(0, index - 1);
        else if (pressed == Qt::Key_Down) target = std::min(last, index + 1);
        else if (pressed == Qt::Key_Home) target = 0;
        else if (pressed == Qt::Key_End) target = last;
        else return false;
        CanvasView* next = frame_.nav_button(std::string(pages[static_cast<std::size_t>(target)].key));
        // The key still counts as handled when the target page has no button.
        if (!next) return true;
        next->setFocus(Qt::TabFocusReason);  // moved by the arrow keys: shows the ring
        // Scrolls the nearest enclosing scroll area, if there is one, so the focused button is in
        // view with a 2-pixel vertical margin.
        for (QWidget* up = next->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(next, 0, 2);
                break;
            }
        }
        return true;
    };
    button->on_enter = [this, key] {
        // The hovered key is stored so that the redraw, and any later redraw of this button, shows
        // the hover state.
        frame_.nav_hover = key;
        _draw_nav_button(key, active_page_ == key);
    };
    button->on_leave = [this, key] {
        frame_.nav_hover.reset();
        _draw_nav_button(key, active_page_ == key);
    };
    frame_.nav_holder->layout()->addWidget(button);
    frame_.nav_buttons[key] = {button, label, icon};
    // Drawn unselected at first; show_page marks the active button afterwards.
    _draw_nav_button(key, false);
    return page;
}

QWidget* GarrowApp::page(const std::string& key) const {
    // The first record with this key wins; nullptr when none has it.
    for (const auto& record : pages_)
        if (record.key == key) return record.frame;
    return nullptr;
}

void GarrowApp::_draw_nav_button(const std::string& key, bool selected) {
    auto it = frame_.nav_buttons.find(key);
    // Keys with no button or no navigation entry are skipped silently.
    if (it == frame_.nav_buttons.end()) return;
    const PageInfo* info = find_page(key);
    if (!info) return;
    tovrin::draw_nav_button(it->second.canvas->list(), *context_.draw.palette, *info, it->second.label, selected,
                            frame_.nav_hover == key, it->second.canvas->configured_width());
    it->second.canvas->redraw();
}

void GarrowApp::show_page(const std::string& key) {
    QWidget* target = page(key);
    if (!target) return;
    // Shows the scroller that holds the page, not the page widget itself, since the scroller is
    // what the stack contains.
    frame_.content_stack->setCurrentWidget(page_holder(target, frame_.content));
    active_page_ = key;
    for (const auto& [k, button] : frame_.nav_buttons) _draw_nav_button(k, k == key);

    // The page now seen is drawn at once: it drew nothing while hidden.
    if (Page* shown = page_object(key); shown && drawing()) shown->draw_tick();
    // Arms the 25 ms animation timer only if the new page animates and the window is being drawn;
    // a timer that is already running is left as it is.
    _start_animation();

    // Only the first feature that returns a loader for this page is scheduled, 20 ms later; the
    // features after it are not asked.
    for (const auto& f : features_.all()) {
        if (auto load = f->first_view(key)) {
            workers_.after(20, std::move(load));
            break;
        }
    }
}

}  // namespace tovrin::gui
