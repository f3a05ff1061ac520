#include "gui/app/garrow_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/app/catalog.h"
#include "core/app/clock_text.h"
#include "core/app/constants.h"
#include "core/app/geometry.h"
#include "core/draw/rgba_image.h"
#include "gui/app/qt_scheduler.h"

namespace tovrin::gui {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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

    _build_layout();
    _tick();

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

StartResult GarrowApp::popen_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::popen_hidden(*services_.runner, args, std::move(options));
}

std::string GarrowApp::check_output_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::check_output_hidden(*services_.runner, args, std::move(options));
}

RunResult GarrowApp::run_hidden(const std::vector<std::string>& args, RunOptions options) {
    return tovrin::run_hidden(*services_.runner, args, std::move(options));
}

void GarrowApp::save_config() {
    auto error = config_.save();
    last_save_error_ = error.value_or(std::string());
}

void GarrowApp::switch_language() {
    state_.lang = toggled_language(state_.lang);
    const std::string lang = state_.lang;
    auto error = config_.update_and_save([&](ConfigData& data) { data["language"] = lang; });
    last_save_error_ = error.value_or(std::string());
    _destroy_layout();
    _build_layout();
}

void GarrowApp::_destroy_layout() {
    for (auto token : bindings_) {
        state_.clock_text.unsubscribe(token);
        state_.date_text.unsubscribe(token);
    }
    bindings_.clear();
    delete frame_;
    frame_ = nullptr;
    clock_label_ = nullptr;
    date_label_ = nullptr;
    delete layout();
}

void GarrowApp::_build_layout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QWidget(this);
    frame_->setObjectName("frame");
    outer->addWidget(frame_);

    auto* header = new QHBoxLayout(frame_);
    auto* subtitle = new QLabel(qs(t("subtitle")), frame_);
    subtitle->setObjectName("subtitle");
    clock_label_ = new QLabel(qs(state_.clock_text.get()), frame_);
    clock_label_->setObjectName("clock_time");
    date_label_ = new QLabel(qs(state_.date_text.get()), frame_);
    date_label_->setObjectName("clock_date");
    header->addWidget(subtitle, 1, Qt::AlignTop);
    header->addWidget(clock_label_, 0, Qt::AlignTop);
    header->addWidget(date_label_, 0, Qt::AlignTop);

    QLabel* clock = clock_label_;
    QLabel* date = date_label_;
    bindings_.push_back(state_.clock_text.subscribe([clock](const std::string& v) { clock->setText(qs(v)); }));
    bindings_.push_back(state_.date_text.subscribe([date](const std::string& v) { date->setText(qs(v)); }));
}

void GarrowApp::_tick() {
    ++tick_count_;
    const LocalTime now = services_.clock->local_now();
    state_.clock_text.set(format_clock_time(now));
    state_.date_text.set(format_clock_date(now));
    // The period is 500 ms after the end of this tick's work.
    scheduler_->after(500, [this] { _tick(); });
}

}  // namespace tovrin::gui
