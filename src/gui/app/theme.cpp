// Styles, the theme and language toggles, and the rebuild that both switches run.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include "core/look/styles.h"
#include "core/text/catalog.h"
#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/assistance/promo_banner.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

void GarrowApp::_build_style() {
    setStyleSheet(qs(build_style_sheet(*context_.draw.palette, ui_font_family().toStdString())));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolor(context_.draw.color("bg")));
    setPalette(pal);
    setAutoFillBackground(true);
}

// A toggle runs its switch once the press is over: the switch destroys this very widget.
CanvasView* GarrowApp::_toggle(QWidget* parent, const char* name, int height, void (GarrowApp::*on_click)()) {
    auto* toggle = new CanvasView(70, height, context_.draw.color("bg"), parent);
    toggle->setObjectName(name);
    toggle->setFixedSize(70, height);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->on_press = [this, on_click](double, double) { workers_.after(0, [this, on_click] { (this->*on_click)(); }); };
    return toggle;
}

void GarrowApp::switch_theme() {
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.theme = toggled_theme(state_.theme);
    const std::string theme(theme_code(state_.theme));
    config_.update_and_save([&](ConfigData& data) { data["theme"] = theme; });
    _rebuild(previous);
}

void GarrowApp::switch_language() {
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.lang = toggled_language(state_.lang);
    const std::string lang(language_code(state_.lang));
    config_.update_and_save([&](ConfigData& data) { data["language"] = lang; });
    for (const auto& f : features_.all()) f->language_changed(state_.lang);
    _rebuild(previous);
}

void GarrowApp::_rebuild(const std::optional<std::string>& previous_page) {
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
    delete frame_.version_badge;
    delete root_frame_;
    root_frame_ = nullptr;
    sidebar_nav_holder_ = content_ = nullptr;
    content_stack_ = nullptr;
    frame_ = {};
    clock_items_ = {};
    pages_.clear();
    active_page_.reset();
}

void GarrowApp::_create_version_badge() {
    delete frame_.version_badge;
    auto* badge = new QLabel(qs(version_badge_text()), root_frame_);
    frame_.version_badge = badge;
    badge->setObjectName("version_badge");
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setFont(ui_font(8));
    badge->setStyleSheet(qs("QLabel { color: " + context_.draw.color("muted") +
                            "; background-color: " + context_.draw.color("bg") + "; padding: 0px; border: none; }"));
    if (auto* grid = qobject_cast<QGridLayout*>(root_frame_->layout())) {
        auto* holder = new QHBoxLayout();
        holder->setContentsMargins(0, 3, 8, 0);
        holder->addStretch(1);
        holder->addWidget(badge);
        grid->addLayout(holder, 2, 1);
    }
}

}  // namespace tovrin::gui
