// The style sheet, the theme and language switches and the rebuild that both run.
#include <QLabel>
#include <QPalette>

#include "core/look/styles.h"
#include "core/text/catalog.h"
#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/qt_translations.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

void GarrowApp::_build_style() {
    // The sheet is built from the current palette and UI font family, so in a rebuild it has to
    // run after _refresh_context.
    setStyleSheet(qs(build_style_sheet(*context_.draw.palette, ui_font_family().toStdString())));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolor(context_.draw.color("bg")));
    setPalette(pal);
    setAutoFillBackground(true);
}

void GarrowApp::switch_theme() {
    // Every feature is told before the state changes, and the page on show is kept so that the
    // rebuild can return to it.
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.theme = toggled_theme(state_.theme);
    const std::string theme(theme_code(state_.theme));
    // The new theme is saved to the config before the window is rebuilt from it.
    config_.update_and_save([&](ConfigData& data) { data["theme"] = theme; });
    _rebuild(previous);
}

void GarrowApp::switch_language() {
    for (const auto& f : features_.all()) f->before_switch();
    const auto previous = active_page_;
    state_.lang = toggled_language(state_.lang);
    const std::string lang(language_code(state_.lang));
    config_.update_and_save([&](ConfigData& data) { data["language"] = lang; });
    // Features learn the new language before Qt's translator is swapped. Its failure result is
    // ignored, so a missing Qt file only leaves Qt's own texts in English.
    for (const auto& f : features_.all()) f->language_changed(state_.lang);
    use_qt_translations(state_.lang);
    _rebuild(previous);
}

void GarrowApp::_rebuild(const std::optional<std::string>& previous_page) {
    _destroy_layout();
    _refresh_context();
    _build_style();
    _build_layout();
    _update_clock_card();
    // The earlier page comes back only if the rebuilt window still has a page under that key.
    if (previous_page && page(*previous_page)) show_page(*previous_page);
}

void GarrowApp::_destroy_layout() {
    // Secondary windows are closed and deleted, skipping any that are already destroyed, before
    // the main frame is torn down.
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
    // Deleting the root frame takes its child widgets with it, and frame_ is reset so that no
    // stored pointer into them survives.
    delete root_frame_;
    root_frame_ = nullptr;
    frame_ = {};
    pages_.clear();
    active_page_.reset();
}

}  // namespace tovrin::gui
