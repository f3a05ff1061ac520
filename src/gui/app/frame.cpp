// The window frame: header, sidebar with the page buttons, content area, page switching.
#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/app/constants.h"
#include "core/assistance/promotion_feature.h"
#include "core/draw/kit.h"
#include "core/look/navigation.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/app/page.h"
#include "gui/assistance/promo_banner.h"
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

CanvasView* WindowFrame::nav_button(const std::string& key) const {
    auto it = nav_buttons.find(key);
    return it == nav_buttons.end() ? nullptr : it->second.canvas;
}

void GarrowApp::_build_layout() {
    pages_.clear();
    frame_.nav_buttons.clear();
    frame_.nav_hover.reset();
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

    auto* logo_canvas = new CanvasView(72, 76, context_.draw.color("bg"), header);
    logo_canvas->setFixedSize(72, 76);
    logo_canvas->setCursor(Qt::PointingHandCursor);
    const auto logo = photo("tovrin_logo.png");
    if (logo) logo_canvas->set_image("logo", *logo);
    draw::draw_app_logo(logo_canvas->list(), 72, 76, logo.has_value());
    logo_canvas->on_press = [this](double, double) { open_address(std::string(TOVRIN_WEBSITE_URL)); };
    row->addSpacing(4);
    row->addWidget(logo_canvas, 0, Qt::AlignTop | Qt::AlignLeft);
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
        new ClickFilter(part, [this] { open_address(std::string(TOVRIN_WEBSITE_URL)); });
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
    frame_.clock = new CanvasView(190, 48, context_.draw.color("bg"), right_block);
    frame_.clock->setFixedSize(190, 48);
    frame_.clock->setObjectName("clock_canvas");
    const QImage clock_icon = create_clock_icon_photo(*context_.draw.palette, 34);
    if (!clock_icon.isNull()) frame_.clock->set_image("clock_icon", clock_icon);
    clock_items_ = draw_clock_card(frame_.clock->list(), *context_.draw.palette, !clock_icon.isNull(),
                                   state_.clock_text.get(), state_.date_text.get());
    right_col->addWidget(frame_.clock, 0, Qt::AlignRight);
    frame_.promo = new PromoCard(features_.get<PromotionFeature>(), context_.draw, services_.dirs,
                                 [this](const std::string& url) { open_address(url); }, right_block);
    right_col->addWidget(frame_.promo, 0, Qt::AlignRight);
    row->addWidget(right_block, 0, Qt::AlignTop | Qt::AlignRight);

    grid->addWidget(header, 0, 0, 1, 2);
}

void GarrowApp::_build_body(QGridLayout* grid) {
    auto* body = new QWidget(root_frame_);
    set_tstyle(body, "Root.TFrame");
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(7);

    auto* sidebar = new QWidget(body);
    sidebar->setObjectName("sidebar");
    set_tstyle(sidebar, "Root.TFrame");
    sidebar->setFixedWidth(228);
    auto* side_col = new QVBoxLayout(sidebar);
    side_col->setContentsMargins(0, 14, 0, 18);
    side_col->setSpacing(0);
    sidebar_nav_holder_ = new QWidget(sidebar);
    set_tstyle(sidebar_nav_holder_, "Root.TFrame");
    auto* nav_col = new QVBoxLayout(sidebar_nav_holder_);
    nav_col->setContentsMargins(3, 2, 5, 2);
    nav_col->setSpacing(4);  // 2 above and 2 below each button
    side_col->addWidget(sidebar_nav_holder_);
    side_col->addStretch(1);
    auto* sidebar_bottom = new QWidget(sidebar);
    set_tstyle(sidebar_bottom, "Root.TFrame");
    auto* toggles = new QHBoxLayout(sidebar_bottom);
    toggles->setContentsMargins(13, 8, 0, 0);
    toggles->setSpacing(8);
    frame_.theme_toggle = _toggle(sidebar_bottom, "theme_toggle", 28, &GarrowApp::switch_theme);
    draw_theme_toggle(frame_.theme_toggle->list(), *context_.draw.palette, state_.theme);
    frame_.language_toggle = _toggle(sidebar_bottom, "language_toggle", 30, &GarrowApp::switch_language);
    draw_language_toggle(frame_.language_toggle->list(), *context_.draw.palette, state_.lang);
    toggles->addWidget(frame_.theme_toggle);
    toggles->addWidget(frame_.language_toggle);
    toggles->addStretch(1);
    side_col->addWidget(sidebar_bottom);
    row->addWidget(sidebar);

    auto* shell = new QWidget(body);
    set_tstyle(shell, "Root.TFrame");
    auto* shell_col = new QVBoxLayout(shell);
    shell_col->setContentsMargins(0, 14, 0, 0);
    content_ = new QWidget(shell);
    content_->setObjectName("content");
    set_tstyle(content_, "Panel.TFrame");
    content_stack_ = new QStackedLayout(content_);
    content_stack_->setContentsMargins(0, 0, 0, 0);
    shell_col->addWidget(content_);
    row->addWidget(shell, 1);

    grid->addWidget(body, 1, 0, 1, 2);
}

void GarrowApp::_build_pages() {
    for (const auto& info : PAGES()) {
        const std::string label = page_label(info, state_.lang);
        QWidget* frame = _create_page(std::string(info.key), label, std::string(info.icon));
        const auto& table = page_table();
        const auto slot = std::find_if(table.begin(), table.end(), [&](const PageSlot& s) { return s.key == info.key; });
        if (slot != table.end() && slot->build) {
            pages_.back().page = slot->build(*this, frame);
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

QWidget* GarrowApp::_create_page(const std::string& key, const std::string& label, const std::string& icon) {
    auto* page = new QWidget(content_);
    page->setObjectName(qs("page_" + key));
    set_tstyle(page, "Panel.TFrame");
    page->setContentsMargins(8, key == "accueil" ? 0 : 28, 8, 8);
    content_stack_->addWidget(page);
    pages_.push_back({key, page, nullptr});

    auto* button = new CanvasView(NAV_BUTTON_WIDTH, NAV_BUTTON_HEIGHT, context_.draw.color("bg"), sidebar_nav_holder_);
    button->setObjectName(qs("nav_" + key));
    button->setFixedHeight(NAV_BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    button->on_press = [this, key](double, double) { show_page(key); };
    button->on_enter = [this, key] {
        frame_.nav_hover = key;
        _draw_nav_button(key, active_page_ == key);
    };
    button->on_leave = [this, key] {
        frame_.nav_hover.reset();
        _draw_nav_button(key, active_page_ == key);
    };
    sidebar_nav_holder_->layout()->addWidget(button);
    frame_.nav_buttons[key] = {button, label, icon};
    _draw_nav_button(key, false);
    return page;
}

QWidget* GarrowApp::page(const std::string& key) const {
    for (const auto& record : pages_)
        if (record.key == key) return record.frame;
    return nullptr;
}

void GarrowApp::_draw_nav_button(const std::string& key, bool selected) {
    auto it = frame_.nav_buttons.find(key);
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
    content_stack_->setCurrentWidget(target);
    active_page_ = key;
    for (const auto& [k, button] : frame_.nav_buttons) _draw_nav_button(k, k == key);

    // The page now seen is drawn at once: it drew nothing while hidden.
    if (Page* shown = page_object(key); shown && drawing()) shown->draw_tick();
    _start_animation();

    for (const auto& f : features_.all()) {
        if (auto load = f->first_view(key)) {
            workers_.after(20, std::move(load));
            break;
        }
    }
}

}  // namespace tovrin::gui
