// The window frame: header, sidebar with the page buttons, content area, page switching.
#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/look/navigation.h"
#include "core/draw/kit.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/app/page.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/click_filter.h"
#include "gui/widgets/generated_images.h"

namespace tovrin::gui {

namespace {

QLabel* styled_label(const QString& text, const char* style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    set_tstyle(label, style);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

}  // namespace

void GarrowApp::_build_layout() {
    pages_.clear();
    nav_buttons_.clear();
    nav_hover_.reset();
    active_page_.reset();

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
    grid->setColumnMinimumWidth(0, 228);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    _build_header(grid);
    _build_body(grid);
    _build_pages();
    show_page("accueil");
}

void GarrowApp::_build_header(QGridLayout* grid) {
    auto* header = new QWidget(root_frame_);
    set_tstyle(header, "Header.TFrame");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 5);
    row->setSpacing(0);

    logo_canvas_ = new CanvasView(72, 76, draw_context_.color("bg"), header);
    logo_canvas_->setFixedSize(72, 76);
    logo_canvas_->setCursor(Qt::PointingHandCursor);
    const auto logo = load_photo_image("tovrin_logo.png");
    if (logo) logo_canvas_->set_image("logo", *logo);
    draw::draw_app_logo(logo_canvas_->list(), 72, 76, logo.has_value());
    logo_canvas_->on_press = [this](double, double) { open_tovrin_website(); };
    row->addSpacing(4);
    row->addWidget(logo_canvas_, 0, Qt::AlignTop | Qt::AlignLeft);
    row->addSpacing(2);

    auto* title_block = new QWidget(header);
    set_tstyle(title_block, "Header.TFrame");
    auto* title_col = new QVBoxLayout(title_block);
    title_col->setContentsMargins(0, 11, 0, 0);
    title_col->setSpacing(0);
    auto* brand_row = new QHBoxLayout();
    brand_row->setSpacing(0);
    // The lead part "Tov" then the accent part "rin".
    auto* lead = styled_label("Tov", "BrandPrimary.TLabel", title_block);
    auto* accent = styled_label("rin", "BrandAccent.TLabel", title_block);
    for (QLabel* part : {lead, accent}) {
        part->setCursor(Qt::PointingHandCursor);
        new ClickFilter(part, [this] { open_tovrin_website(); });
        part->setObjectName(part == lead ? "brand_lead" : "brand_accent");
        brand_row->addWidget(part);
    }
    brand_row->addStretch(1);
    title_col->addLayout(brand_row);
    auto* subtitle = styled_label(qs(t("subtitle")), "Subtitle.TLabel", title_block);
    subtitle->setObjectName("subtitle");
    title_col->addWidget(subtitle);
    title_col->addStretch(1);
    row->addWidget(title_block, 1, Qt::AlignTop | Qt::AlignLeft);

    auto* right_block = new QWidget(header);
    set_tstyle(right_block, "Header.TFrame");
    auto* right_col = new QVBoxLayout(right_block);
    right_col->setContentsMargins(0, 0, 8, 0);
    right_col->setSpacing(10);
    clock_canvas_ = new CanvasView(190, 48, draw_context_.color("bg"), right_block);
    clock_canvas_->setFixedSize(190, 48);
    clock_canvas_->setObjectName("clock_canvas");
    const QImage clock_icon = create_clock_icon_photo(*draw_context_.palette, 34);
    if (!clock_icon.isNull()) clock_canvas_->set_image("clock_icon", clock_icon);
    clock_items_ = draw_clock_card(clock_canvas_->list(), *draw_context_.palette, !clock_icon.isNull(),
                                   state_.clock_text.get(), state_.date_text.get());
    right_col->addWidget(clock_canvas_, 0, Qt::AlignRight);
    _build_promo_card(right_block);
    right_col->addWidget(promo_card_, 0, Qt::AlignRight);
    row->addWidget(right_block, 0, Qt::AlignTop | Qt::AlignRight);

    grid->addWidget(header, 0, 0, 1, 2);
}

void GarrowApp::_build_body(QGridLayout* grid) {
    auto* body = new QWidget(root_frame_);
    set_tstyle(body, "Root.TFrame");
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(7);

    sidebar_ = new QWidget(body);
    sidebar_->setObjectName("sidebar");
    set_tstyle(sidebar_, "Root.TFrame");
    sidebar_->setFixedWidth(228);
    auto* side_col = new QVBoxLayout(sidebar_);
    side_col->setContentsMargins(0, 14, 0, 18);
    side_col->setSpacing(0);
    sidebar_nav_holder_ = new QWidget(sidebar_);
    set_tstyle(sidebar_nav_holder_, "Root.TFrame");
    auto* nav_col = new QVBoxLayout(sidebar_nav_holder_);
    nav_col->setContentsMargins(3, 2, 5, 2);
    nav_col->setSpacing(4);  // 2 above and 2 below each button
    side_col->addWidget(sidebar_nav_holder_);
    side_col->addStretch(1);
    sidebar_bottom_ = new QWidget(sidebar_);
    set_tstyle(sidebar_bottom_, "Root.TFrame");
    auto* toggles = new QHBoxLayout(sidebar_bottom_);
    toggles->setContentsMargins(13, 8, 0, 0);
    toggles->setSpacing(8);
    theme_toggle_ = _theme_toggle(sidebar_bottom_);
    language_toggle_ = _language_toggle(sidebar_bottom_);
    toggles->addWidget(theme_toggle_);
    toggles->addWidget(language_toggle_);
    toggles->addStretch(1);
    side_col->addWidget(sidebar_bottom_);
    row->addWidget(sidebar_);

    shell_ = new QWidget(body);
    set_tstyle(shell_, "Root.TFrame");
    auto* shell_col = new QVBoxLayout(shell_);
    shell_col->setContentsMargins(0, 14, 0, 0);
    content_ = new QWidget(shell_);
    content_->setObjectName("content");
    set_tstyle(content_, "Panel.TFrame");
    content_stack_ = new QStackedLayout(content_);
    content_stack_->setContentsMargins(0, 0, 0, 0);
    shell_col->addWidget(content_);
    row->addWidget(shell_, 1);

    grid->addWidget(body, 1, 0, 1, 2);
}

void GarrowApp::_build_pages() {
    for (const auto& info : PAGES()) {
        const std::string label = page_label(info, state_.lang);
        QWidget* frame = create_page(std::string(info.key), label, std::string(info.icon));
        const auto& table = page_table();
        const auto slot = std::find_if(table.begin(), table.end(), [&](const PageSlot& s) { return s.key == info.key; });
        if (slot != table.end() && slot->build) {
            pages_.back().page = slot->build(context_, frame);
            continue;
        }
        // Features fill their page; until then it carries its title.
        auto* col = new QVBoxLayout(frame);
        col->setContentsMargins(frame->contentsMargins());
        frame->setContentsMargins(0, 0, 0, 0);
        auto* title = styled_label(qs(label), "PanelText.TLabel", frame);
        title->setObjectName("page_title");
        title->setStyleSheet("font-size: 16pt; font-weight: bold;");
        col->addWidget(title, 0, Qt::AlignTop | Qt::AlignLeft);
        col->addStretch(1);
    }
}

QWidget* GarrowApp::create_page(const std::string& key, const std::string& label, const std::string& icon) {
    auto* page = new QWidget(content_);
    page->setObjectName(qs("page_" + key));
    set_tstyle(page, "Panel.TFrame");
    page->setContentsMargins(8, key == "accueil" ? 0 : 28, 8, 8);
    content_stack_->addWidget(page);
    pages_.push_back({key, page, nullptr});

    auto* button = new CanvasView(NAV_BUTTON_WIDTH, NAV_BUTTON_HEIGHT, draw_context_.color("bg"), sidebar_nav_holder_);
    button->setObjectName(qs("nav_" + key));
    button->setFixedHeight(NAV_BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    button->on_press = [this, key](double, double) { show_page(key); };
    button->on_enter = [this, key] {
        nav_hover_ = key;
        draw_nav_button(key, active_page_ == key);
    };
    button->on_leave = [this, key] {
        nav_hover_.reset();
        draw_nav_button(key, active_page_ == key);
    };
    sidebar_nav_holder_->layout()->addWidget(button);
    nav_buttons_[key] = {button, label, icon};
    draw_nav_button(key, false);
    return page;
}

QWidget* GarrowApp::page(const std::string& key) const {
    for (const auto& record : pages_)
        if (record.key == key) return record.frame;
    return nullptr;
}

CanvasView* GarrowApp::nav_button(const std::string& key) const {
    auto it = nav_buttons_.find(key);
    return it == nav_buttons_.end() ? nullptr : it->second.canvas;
}

void GarrowApp::draw_nav_button(const std::string& key, bool selected) {
    auto it = nav_buttons_.find(key);
    if (it == nav_buttons_.end()) return;
    const PageInfo* info = find_page(key);
    if (!info) return;
    tovrin::draw_nav_button(it->second.canvas->list(), *draw_context_.palette, *info, it->second.label, selected,
                            nav_hover_ == key, it->second.canvas->configured_width());
    it->second.canvas->redraw();
}

void GarrowApp::show_page(const std::string& key) {
    QWidget* target = page(key);
    if (!target) return;
    content_stack_->setCurrentWidget(target);
    active_page_ = key;
    for (const auto& [k, button] : nav_buttons_) draw_nav_button(k, k == key);

    // The page now seen is drawn at once: it drew nothing while hidden.
    if (Page* shown = page_object(key); shown && drawing()) shown->draw_tick();
    _start_animation();

    for (const auto& f : features_.all()) {
        if (auto load = f->first_view(key)) {
            safe_after(20, std::move(load));
            break;
        }
    }
}

}  // namespace tovrin::gui
