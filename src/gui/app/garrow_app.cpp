#include "gui/app/garrow_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QMetaObject>
#include <QWindow>

#include "core/text/catalog.h"
#include "core/text/clock_text.h"
#include "core/app/constants.h"
#include "core/look/geometry.h"
#include "core/draw/rgba_image.h"
#include "core/assistance/promotion_feature.h"
#include "core/assistance/update_check.h"
#include "core/downloads/downloads.h"
#include "core/emails/email_feature.h"
#include "core/firewall/firewall_feature.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/public_location_feature.h"
#include "core/monitoring/internet_feature.h"
#include "core/monitoring/shutdown_feature.h"
#include "core/sysinfo/system_info_feature.h"
#include "core/processes/process_feature.h"
#include "core/tools/advanced_tools.h"
#include "gui/diagnostic/diagnostic_page.h"
#include "gui/app/qt_dialogs.h"
#include "gui/app/qt_scheduler.h"
#include "gui/app/qt_text.h"
#include "gui/assistance/promo_banner.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

namespace {

std::string setting_text(const ConfigData& config, const char* key) {
    auto it = config.find(key);
    return (it != config.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

QImage to_qimage(const RgbaImage& image) {
    QImage out(image.width(), image.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba c = image.at(x, y);
            out.setPixelColor(x, y, QColor(c.r, c.g, c.b, c.a));
        }
    }
    return out;
}

}  // namespace

GarrowApp::GarrowApp(AppServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      config_(services_.settings ? *services_.settings
                                  : config_paths(services_.dirs.base_dir, services_.dirs.source_dir),
              services_.replace_file) {
    if (!services_.dialogs) services_.dialogs = std::make_shared<QtDialogs>(this);
    if (!services_.scheduler) services_.scheduler = std::make_shared<QtScheduler>();
    if (!services_.tasks) services_.tasks = std::make_shared<ThreadTaskRunner>();
    workers_ = std::make_unique<Workers>(*services_.scheduler, *services_.tasks);

    // The features, each long-lived; the pages read them.
    features_.add(std::make_unique<DashboardFeature>(services_.metrics, workers_.get(), services_.gpu_load));
    features_.add(std::make_unique<PublicLocationFeature>(*workers_, services_.http, config_,
                                                                feature<DashboardFeature>(), services_.public_location));
    InternetServices internet;
    internet.adapters = services_.network_adapters;
    internet.dialogs = services_.dialogs.get();
    internet.read_config = [this] { return config_.snapshot(); };
    internet.save_config = [this](const std::function<void(ConfigData&)>& edit) {
        auto error = config_.update_and_save(edit);
        last_save_error_ = error.value_or(std::string());
        return error;
    };
    features_.add(std::make_unique<InternetFeature>(*workers_, feature<DashboardFeature>(), std::move(internet)));
    features_.add(std::make_unique<ShutdownFeature>(*services_.dialogs, *services_.runner, services_.host));
    features_.add(std::make_unique<SystemInfoFeature>(*workers_, services_.system_info));
    features_.add(std::make_unique<ProcessFeature>(*workers_, services_.processes,
                                                         feature<DashboardFeature>().sampler(), *services_.dialogs));
    features_.add(std::make_unique<DiagnosticFeature>(*workers_, diagnostic_services(services_, *this)));
    feature<SystemInfoFeature>().set_temperature_source(services_.temperatures);
    features_.add(std::make_unique<EmailFeature>(*workers_, [this](const std::function<void(ConfigData&)>& edit) {
        auto error = config_.update_and_save(edit);
        last_save_error_ = error.value_or(std::string());
        return error;
    }));
    features_.add(
        std::make_unique<FirewallFeature>(*workers_, FirewallServices{services_.firewall, services_.dialogs.get()}));
    features_.add(std::make_unique<PromotionFeature>(
        *workers_, services_.http, services_.addresses,
        services_.user_cache_dir.empty() ? std::filesystem::path() : promo_cache_dir(services_.user_cache_dir),
        is_decodable_image, services_.replace_file));
    features_.add(std::make_unique<UpdateFeature>(*workers_, services_.http, services_.addresses,
                                                        *services_.dialogs, [this](const std::string& url) { open_url(url); }));
    features_.add(std::make_unique<AdvancedToolsFeature>(
        *workers_, AdvancedToolsFeature::Services{services_.registry, services_.runner, services_.dialogs.get(),
                                                  services_.host, {}, services_.elevation.system_root}));

    setWindowTitle(qs(std::string(APP_NAME) + " " + std::string(APP_VERSION)));
    QSize screen(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    const WindowGeometry g = initial_window_geometry(screen.width(), screen.height());
    setMinimumSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    resize(g.width, g.height);
    move(g.left, g.top);

    const ConfigData config = config_.snapshot();
    state_.theme = theme_from_setting(setting_text(config, "theme"));
    set_window_icon();
    state_.lang = language_from_setting(setting_text(config, "language"));
    draw_context_ = draw_context_for(state_.theme, state_.lang);
    _refresh_context();
    for (const auto& f : features_.all()) f->language_changed(state_.lang);

    _build_style();
    _build_layout();
    _create_version_badge();
    _tick();

    startup_jobs_ = make_startup_jobs();
    schedule_startup_jobs(*services_.scheduler, startup_jobs_);
}

GarrowApp::~GarrowApp() {
    // Nothing a worker or timer hands back may reach the window from here on.
    workers_->lifeline()->cut();
    _destroy_layout();
}

std::vector<StartupJob> GarrowApp::make_startup_jobs() {
    auto jobs = startup_schedule();
    for (auto& job : jobs) {
        for (const auto& f : features_.all()) {
            if (auto run = f->startup_job(job.name)) {
                job.run = [line = workers_->lifeline(), run = std::move(run)] {
                    if (line->alive()) run();
                };
                break;
            }
        }
    }
    return jobs;
}

std::string GarrowApp::t(std::string_view key) const { return tovrin::t(state_.lang, key); }

void GarrowApp::safe_after(int delay_ms, std::function<void()> callback) {
    workers_->after(delay_ms, std::move(callback));
}

std::filesystem::path GarrowApp::resource_path(std::string_view filename) const {
    return tovrin::resource_path(services_.dirs, filename);
}

std::optional<QImage> GarrowApp::load_photo_image(std::string_view filename) const {
    const auto path = resource_path(filename);
    QImage image;
    if (!image.load(QString::fromStdU16String(path.u16string())) || image.isNull()) return std::nullopt;
    return image;
}

void GarrowApp::set_window_icon() {
    if (auto icon = load_photo_image("tovrin_window_icon.png")) {
        window_icon_image_ = *icon;
    } else if (auto logo = load_photo_image("tovrin_logo.png")) {
        window_icon_image_ = *logo;
    } else {
        window_icon_image_ = to_qimage(create_app_icon_image(32));
    }
    const QIcon icon(QPixmap::fromImage(window_icon_image_));
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);  // default for every window opened later
}

void GarrowApp::open_url(const std::string& url, const std::string& /*label*/) {
    if (services_.browser) services_.browser(url);
}

bool GarrowApp::open_address(const std::string& address) { return services_.browser && services_.browser(address); }

std::optional<QImage> GarrowApp::get_brand_icon(const std::string& name) {
    auto it = brand_icon_images_.find(name);
    if (it == brand_icon_images_.end()) it = brand_icon_images_.emplace(name, load_photo_image(brand_icon_filename(name))).first;
    return it->second;
}

void GarrowApp::open_tovrin_website() { open_url(std::string(TOVRIN_WEBSITE_URL), "Tovrin"); }

StartResult GarrowApp::popen_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::popen_hidden(*services_.runner, args, std::move(options));
}

std::string GarrowApp::check_output_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::check_output_hidden(*services_.runner, args, std::move(options));
}

RunResult GarrowApp::run_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::run_hidden(*services_.runner, args, std::move(options));
}

void GarrowApp::save_config_reporting(const std::function<void(ConfigData&)>& edit) {
    auto error = config_.update_and_save(edit);
    last_save_error_ = error.value_or(std::string());
}

void GarrowApp::_refresh_context() {
    context_.lang = state_.lang;
    context_.draw = draw_context_;
    context_.dialogs = services_.dialogs.get();
    context_.workers = workers_.get();
    context_.features = &features_;
    context_.window = this;
    context_.services = &services_;
    context_.config = &config_;
}

void GarrowApp::register_secondary_window(QWidget* window) { secondary_windows_.emplace_back(window); }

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
    workers_->after(500, [this] { _tick(); });
}

bool GarrowApp::_animating_page() const {
    Page* p = active_page_ ? page_object(*active_page_) : nullptr;
    return p && p->animates() && drawing();
}

void GarrowApp::_start_animation() {
    if (animation_timer_ == 0 && _animating_page()) animation_timer_ = workers_->after(25, [this] { _animate(); });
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
    if (!clock_canvas_) return;
    clock_canvas_->list().set_text(clock_items_.time, state_.clock_text.get());
    clock_canvas_->list().set_text(clock_items_.date, state_.date_text.get());
    clock_canvas_->redraw();
}

}  // namespace tovrin::gui
