// Styles, the theme and language toggles, and the rebuild that both switches run.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include "core/text/catalog.h"
#include "core/look/styles.h"
#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

void GarrowApp::_build_style() {
    setStyleSheet(qs(build_style_sheet(*draw_context_.palette, ui_font_family().toStdString())));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolor(draw_context_.color("bg")));
    setPalette(pal);
    setAutoFillBackground(true);
}

namespace {
// A toggle runs its switch once the press is over: the switch destroys this very widget.
CanvasView* make_toggle(QWidget* parent, QObject* context, const DrawContext& ctx, const char* name, int height,
                        std::function<void()> on_click) {
    auto* toggle = new CanvasView(70, height, ctx.color("bg"), parent);
    toggle->setObjectName(name);
    toggle->setFixedSize(70, height);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->on_press = [context, on_click = std::move(on_click)](double, double) {
        QTimer::singleShot(0, context, on_click);
    };
    return toggle;
}
}  // namespace

CanvasView* GarrowApp::_theme_toggle(QWidget* parent) {
    auto* toggle = make_toggle(parent, this, draw_context_, "theme_toggle", 28, [this] { switch_theme(); });
    draw_theme_toggle(toggle->list(), *draw_context_.palette, state_.theme);
    return toggle;
}

CanvasView* GarrowApp::_language_toggle(QWidget* parent) {
    auto* toggle = make_toggle(parent, this, draw_context_, "language_toggle", 30, [this] { switch_language(); });
    draw_language_toggle(toggle->list(), *draw_context_.palette, state_.lang);
    return toggle;
}

void GarrowApp::switch_theme() {
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.theme = toggled_theme(state_.theme);
    const std::string theme(theme_code(state_.theme));
    save_config_reporting([&](ConfigData& data) { data["theme"] = theme; });
    draw_context_.palette = &palette_for(state_.theme);
    rebuild_layout(previous);
}

void GarrowApp::switch_language() {
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.lang = toggled_language(state_.lang);
    draw_context_.lang = state_.lang;
    const std::string lang(language_code(state_.lang));
    save_config_reporting([&](ConfigData& data) { data["language"] = lang; });
    for (const auto& f : features_.all()) f->language_changed(state_.lang);
    rebuild_layout(previous);
}

void GarrowApp::rebuild_layout(const std::optional<std::string>& previous_page) {
    _destroy_layout();
    _refresh_context();
    _build_style();
    _build_layout();
    _create_version_badge();
    _update_clock_card();
    if (previous_page && page(*previous_page)) show_page(*previous_page);
}

void GarrowApp::_destroy_layout() {
    for (auto& window : secondary_windows_) {
        if (window) {
            window->close();
            delete window.data();
        }
    }
    secondary_windows_.clear();
    // Page objects go before their widgets.
    for (auto& record : pages_) record.page.reset();
    delete version_badge_;
    version_badge_ = nullptr;
    delete root_frame_;
    root_frame_ = nullptr;
    sidebar_ = sidebar_nav_holder_ = sidebar_bottom_ = shell_ = content_ = nullptr;
    content_stack_ = nullptr;
    logo_canvas_ = clock_canvas_ = promo_card_ = theme_toggle_ = language_toggle_ = nullptr;
    clock_items_ = {};
    pages_.clear();
    nav_buttons_.clear();
    nav_hover_.reset();
    active_page_.reset();
}

void GarrowApp::_create_version_badge() {
    delete version_badge_;
    version_badge_ = new QLabel(qs(version_badge_text()), root_frame_);
    version_badge_->setObjectName("version_badge");
    version_badge_->setContentsMargins(0, 0, 0, 0);
    version_badge_->setFont(ui_font(8));
    version_badge_->setStyleSheet(qs("QLabel { color: " + draw_context_.color("muted") +
                                     "; background-color: " + draw_context_.color("bg") +
                                     "; padding: 0px; border: none; }"));
    if (auto* grid = qobject_cast<QGridLayout*>(root_frame_->layout())) {
        auto* holder = new QHBoxLayout();
        holder->setContentsMargins(0, 3, 8, 0);
        holder->addStretch(1);
        holder->addWidget(version_badge_);
        grid->addLayout(holder, 2, 1);
    }
}

}  // namespace tovrin::gui
