#include "gui/app/garrow_app.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include "core/app/constants.h"
#include "core/downloads/downloads.h"
#include "core/look/geometry.h"
#include "core/text/clock_text.h"
#include "gui/app/qt_text.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

namespace {

std::string setting_text(const ConfigData& config, const char* key) {
    auto it = config.find(key);
    return (it != config.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Once the window is shown its frame is known: a window that fits only without its title bar
// and borders gets the same rule applied to the area left for the client part.
class FitFrameOnShow : public QObject {
public:
    explicit FitFrameOnShow(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Show) return false;
        window_->removeEventFilter(this);
        QScreen* screen = window_->screen();
        if (!screen) return false;
        const QRect area = screen->availableGeometry();
        const QRect frame = window_->frameGeometry();
        if (area.contains(frame)) return false;
        const int extra_w = frame.width() - window_->width();
        const int extra_h = frame.height() - window_->height();
        const WindowPlacement p =
            window_geometry_in(area.x(), area.y(), area.width() - extra_w, area.height() - extra_h);
        window_->setMinimumSize(p.min_width, p.min_height);
        window_->resize(p.geometry.width, p.geometry.height);
        window_->move(p.geometry.left, p.geometry.top);
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

GarrowApp::GarrowApp(const AppServices& services, ConfigStore& config, Workers& workers, FeatureSet& features,
                     QWidget* parent)
    : QWidget(parent), services_(services), config_(config), workers_(workers), features_(features) {
    setWindowTitle(qs(std::string(APP_NAME) + " " + std::string(APP_VERSION)));
    // Qt's available geometry is in the scaled units widgets are laid out in, so the window and
    // its minimum fit the screen at every display scale.
    QRect available(0, 0, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    if (QScreen* primary = QGuiApplication::primaryScreen()) available = primary->availableGeometry();
    const WindowPlacement p = window_geometry_in(available.x(), available.y(), available.width(), available.height());
    setMinimumSize(p.min_width, p.min_height);
    resize(p.geometry.width, p.geometry.height);
    move(p.geometry.left, p.geometry.top);
    new FitFrameOnShow(this);

    const ConfigData settings = config_.snapshot();
    state_.theme = theme_from_setting(setting_text(settings, "theme"));
    window_icon_image_ = window_icon_for(services_.dirs);
    const QIcon icon(QPixmap::fromImage(window_icon_image_));
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);  // default for every window opened later
    state_.lang = language_from_setting(setting_text(settings, "language"));
    _refresh_context();
    for (const auto& f : features_.all()) f->language_changed(state_.lang);

    _build_style();
    _build_layout();
    _tick();
}

GarrowApp::~GarrowApp() { _destroy_layout(); }

bool GarrowApp::open_address(const std::string& address) { return services_.browser && services_.browser(address); }

std::optional<QImage> GarrowApp::brand_icon(const std::string& name) {
    auto it = brand_icon_images_.find(name);
    if (it == brand_icon_images_.end()) it = brand_icon_images_.emplace(name, photo(brand_icon_filename(name))).first;
    return it->second;
}

void GarrowApp::_refresh_context() {
    context_.lang = state_.lang;
    context_.draw = draw_context_for(state_.theme, state_.lang);
    context_.dialogs = services_.dialogs.get();
    context_.workers = &workers_;
    context_.features = &features_;
    context_.window = this;
    context_.services = &services_;
    context_.config = &config_;
}

void GarrowApp::_tick() {
    ++tick_count_;
    const LocalTime now = services_.clock->local_now();
    state_.clock_text.set(format_clock_time(now));
    state_.date_text.set(format_clock_date(now));
    // Sampling goes on while nothing is seen, so histories and rates stay right.
    for (const auto& f : features_.all()) f->tick();
    was_drawing_ = drawing();
    if (was_drawing_) {
        _draw_seen();
        _start_animation();
    }
    // The period is 500 ms after the end of this tick's work.
    workers_.after(500, [this] { _tick(); });
}

bool GarrowApp::_animating_page() const {
    Page* p = active_page_ ? page_object(*active_page_) : nullptr;
    return p && p->animates() && drawing();
}

void GarrowApp::_start_animation() {
    if (animation_timer_ == 0 && _animating_page()) animation_timer_ = workers_.after(25, [this] { _animate(); });
}

void GarrowApp::_animate() {
    animation_timer_ = 0;
    if (!_animating_page()) return;  // started again once the page can be seen
    page_object(*active_page_)->animate();
    _start_animation();
}

void GarrowApp::_draw_seen() {
    _update_clock_card();
    if (active_page_)
        if (Page* p = page_object(*active_page_)) p->draw_tick();
}

bool GarrowApp::drawing() const { return exposed_ && isVisible() && !isMinimized(); }

// Everything that could not be seen is drawn now, so the first frame shown is current.
void GarrowApp::_resume_drawing() {
    const bool now = drawing();
    if (now && !was_drawing_) _draw_seen();
    was_drawing_ = now;
    _start_animation();
}

void GarrowApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Unmapping and mapping again reach the window as expose events, not as hide and show.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    was_drawing_ = false;
    _resume_drawing();
}

void GarrowApp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) _resume_drawing();
}

bool GarrowApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // Once the window has handled it, isExposed() tells the new state.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const QWindow* window = windowHandle()) exposed_ = window->isExposed();
                _resume_drawing();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

Page* GarrowApp::page_object(const std::string& key) const {
    for (const auto& record : pages_)
        if (record.key == key) return record.page.get();
    return nullptr;
}

void GarrowApp::_update_clock_card() {
    if (!frame_.clock) return;
    frame_.clock->list().set_text(frame_.clock_items.time, state_.clock_text.get());
    frame_.clock->list().set_text(frame_.clock_items.date, state_.date_text.get());
    frame_.clock->redraw();
    describe_clock_time(frame_.clock, state_.lang, state_.clock_text.get(), state_.date_text.get());
}

}  // namespace tovrin::gui
