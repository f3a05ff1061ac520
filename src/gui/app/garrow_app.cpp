#include "gui/app/garrow_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "core/app/catalog.h"
#include "core/app/clock_text.h"
#include "core/app/constants.h"
#include "core/app/geometry.h"
#include "core/draw/rgba_image.h"
#include "gui/app/qt_dialogs.h"
#include "gui/app/qt_scheduler.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/app/qt_text.h"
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
      config_(config_paths(services_.dirs.base_dir, services_.dirs.source_dir)),
      scheduler_(new QtScheduler(this)) {
    if (!services_.dialogs) services_.dialogs = std::make_shared<QtDialogs>(this);
    sampler_ = std::make_unique<MetricSampler>(services_.metrics);
    system_info_ = std::make_unique<SystemInfoController>(*scheduler_, services_.system_info);
    first_view_actions[FirstViewLoad::refresh_system_info] = [this] { refresh_system_info_async(); };
    first_view_actions[FirstViewLoad::render_system_info] = [this] {
        if (render_system_info && system_info_->system_info_data) render_system_info(*system_info_->system_info_data);
    };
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
    state_.geo_text.set(t("public_ip_wait"));

    _build_style();
    _build_layout();
    _create_version_badge();
    _tick();
    _animate_network();

    startup_jobs_ = make_startup_jobs();
    schedule_startup_jobs(*scheduler_, startup_jobs_);
}

GarrowApp::~GarrowApp() { _destroy_layout(); }

std::vector<StartupJob> GarrowApp::make_startup_jobs() {
    // Each feature plugs its first load in here.
    return {
        {400, "refresh_network_status_async", {}},
        {700, "refresh_remote_promotion_async", {}},
        {850, "preload_diagnostic_async", {}},
        {900, "refresh_public_location_async", {}},
        {1300, "load_processes", {}},
        {1800, "schedule_process_refresh", {}},
        {3800, "refresh_firewall_rules_async", {}},
    };
}

std::string GarrowApp::t(std::string_view key) const { return tovrin::t(state_.lang, key); }

void GarrowApp::safe_after(int delay_ms, std::function<void()> callback) {
    scheduler_->after(delay_ms, std::move(callback));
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

void GarrowApp::register_secondary_window(QWidget* window) { secondary_windows_.emplace_back(window); }

void GarrowApp::_tick() {
    ++tick_count_;
    const LocalTime now = services_.clock->local_now();
    state_.clock_text.set(format_clock_time(now));
    state_.date_text.set(format_clock_date(now));
    _update_clock_card();
    sampler_->tick_sample();
    if (dashboard_page_) dashboard_page_->draw_all();
    // The period is 500 ms after the end of this tick's work.
    scheduler_->after(500, [this] { _tick(); });
}

void GarrowApp::_animate_network() {
    dashboard_state_.network_phase = (dashboard_state_.network_phase + 1) % 10000;
    if (dashboard_page_) dashboard_page_->draw_network_card();
    scheduler_->after(25, [this] { _animate_network(); });
}

DashboardFigures GarrowApp::dashboard_figures() const {
    const MetricSampler& m = *sampler_;
    DashboardFigures f;
    f.cpu_percent = m.cpu_percent;
    f.ram_percent = m.ram_percent;
    f.ram_text = m.ram_text;
    f.gpu = m.metrics_snapshot().process_metric_values.at("gpu");
    f.disk_level = m.disk_level;
    f.network_level = m.network_level;
    f.network_detail = m.network_detail;
    f.network_online = m.network_online;
    return f;
}

nlohmann::ordered_json GarrowApp::fetch_system_info_fast() const {
    if (!services_.system_info) return nlohmann::ordered_json::object();
    return services_.system_info->fetch_system_info_fast();
}

void GarrowApp::refresh_system_info_async() {
    if (!services_.system_info) return;
    system_info_->refresh_system_info_async(
        [this] {
            if (show_system_info_waiting) show_system_info_waiting();
        },
        [this](const nlohmann::ordered_json& record) {
            if (dashboard_page_) dashboard_page_->draw_dashboard_quick_info();
            if (render_system_info) render_system_info(record);
            if (is_system_info_error(record)) return;
            // Until a temperature source exists the request answers with no readings.
            system_info_->issue_temperature_request(
                [collect = collect_hardware_temperatures] {
                    return collect ? collect() : std::vector<TemperatureReading>{};
                },
                [this](const std::vector<TemperatureReading>& readings, int number) {
                    if (render_system_temperatures) render_system_temperatures(readings, number);
                },
                [this](int number) {
                    if (temperature_read_timeout) temperature_read_timeout(number);
                });
        });
}

void GarrowApp::_update_clock_card() {
    if (!clock_canvas_) return;
    clock_canvas_->list().set_text(clock_items_.time, state_.clock_text.get());
    clock_canvas_->list().set_text(clock_items_.date, state_.date_text.get());
    clock_canvas_->redraw();
}

}  // namespace tovrin::gui
