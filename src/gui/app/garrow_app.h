#pragma once
// The main window: owns the long-lived state, the timers and every page.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/config.h"
#include "core/app/hidden_process.h"
#include "core/app/navigation.h"
#include "core/app/resources.h"
#include "core/app/shell_drawing.h"
#include "core/app/startup_jobs.h"
#include "core/draw/draw_context.h"
#include "core/monitoring/dashboard.h"
#include "core/monitoring/metric_sampler.h"
#include "core/ports/clock.h"
#include "core/ports/dialogs.h"
#include "core/ports/metrics_source.h"
#include "core/ports/process_runner.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/system_info_controller.h"
#include "gui/widgets/generated_images.h"

class QLabel;
class QStackedLayout;

namespace tovrin::gui {

class CanvasView;
class DashboardPage;
class QtScheduler;

struct AppServices {
    AppDirs dirs;
    std::shared_ptr<ProcessRunner> runner;
    std::shared_ptr<Clock> clock;
    std::function<bool(const std::string&)> browser;  // opens an address
    std::shared_ptr<MetricsSource> metrics;
    std::shared_ptr<SystemInfoSource> system_info;
    std::shared_ptr<Dialogs> dialogs;  // none: the toolkit's message boxes
};

class GarrowApp : public QWidget {
public:
    explicit GarrowApp(AppServices services, QWidget* parent = nullptr);
    ~GarrowApp() override;

    // Catalog text in the current language.
    std::string t(std::string_view key) const;
    // The palette and language every drawing of this window uses; follows both switches.
    const DrawContext& draw_context() const { return draw_context_; }

    // Runs callback on the GUI thread after delay_ms; callable from any thread.
    void safe_after(int delay_ms, std::function<void()> callback);

    std::filesystem::path resource_path(std::string_view filename) const;
    std::optional<QImage> load_photo_image(std::string_view filename) const;
    void set_window_icon();
    const QImage& window_icon_image() const { return window_icon_image_; }
    void open_url(const std::string& url, const std::string& label = {});
    void open_tovrin_website();

    StartResult popen_hidden(const std::vector<std::string>& args, RunOptions options = {});
    std::string check_output_hidden(const std::vector<std::string>& args, RunOptions options = {});
    RunResult run_hidden(const std::vector<std::string>& args, RunOptions options = {});

    // Theme and language switches rebuild every widget and keep the page shown.
    void switch_language();
    void switch_theme();
    void rebuild_layout(const std::optional<std::string>& previous_page);

    // Frame and navigation.
    QWidget* create_page(const std::string& key, const std::string& label, const std::string& icon);
    void show_page(const std::string& key);
    void draw_nav_button(const std::string& key, bool selected);
    const std::optional<std::string>& active_page() const { return active_page_; }
    const std::optional<std::string>& nav_hover() const { return nav_hover_; }
    QWidget* page(const std::string& key) const;
    CanvasView* nav_button(const std::string& key) const;
    CanvasView* theme_toggle() const { return theme_toggle_; }
    CanvasView* language_toggle() const { return language_toggle_; }
    CanvasView* clock_canvas() const { return clock_canvas_; }
    QLabel* version_badge() const { return version_badge_; }

    // Secondary windows (IP configuration, tool windows) close on every rebuild.
    void register_secondary_window(QWidget* window);

    // What a page visit starts; each feature sets its own entry.
    std::map<FirstViewLoad, std::function<void()>> first_view_actions;
    // Runs before each theme or language switch (the e-mail page saves its rows here).
    std::function<void()> before_switch;
    // The public location lookup that a language switch starts again 250 ms later.
    std::function<void()> refresh_public_location;

    // Home page.
    Language lang() const { return state_.lang; }
    DashboardState& dashboard() { return dashboard_state_; }
    DashboardFigures dashboard_figures() const;
    MetricSampler& sampler() { return *sampler_; }
    const std::string& public_ip() const { return public_ip_; }
    nlohmann::ordered_json fetch_system_info_fast() const;
    SystemInfoController& system_info() { return *system_info_; }
    // Starts the background collection; the System page shows the result.
    void refresh_system_info_async();
    // What the System page does with a record and with temperature readings.
    std::function<void()> show_system_info_waiting;
    std::function<void(const nlohmann::ordered_json&)> render_system_info;
    std::function<std::vector<TemperatureReading>()> collect_hardware_temperatures;
    std::function<void(const std::vector<TemperatureReading>&, int)> render_system_temperatures;
    std::function<void(int)> temperature_read_timeout;
    SwitchPhotoCache& switch_photos() { return switch_photos_; }
    DashboardPage* dashboard_page() const { return dashboard_page_.get(); }
    Dialogs& dialogs() { return *services_.dialogs; }
    ProcessRunner& runner() { return *services_.runner; }
    // The Internet switch was pressed; the argument is the state before the press.
    std::function<void(bool previous)> internet_switch_pressed;
    // Draws the most active processes into the dashboard's canvas.
    std::function<void(CanvasView&)> draw_top_processes;

    AppState& state() { return state_; }
    ConfigStore& config() { return config_; }
    const std::vector<StartupJob>& startup_jobs() const { return startup_jobs_; }
    int tick_count() const { return tick_count_; }
    // Error text of the last failed configuration save, empty when it succeeded.
    const std::string& last_save_error() const { return last_save_error_; }

private:
    void _tick();
    void _animate_network();
    void _build_style();
    void _build_layout();
    void _build_header(class QGridLayout* grid);
    void _build_body(class QGridLayout* grid);
    void _build_pages();
    void _create_version_badge();
    void _destroy_layout();
    CanvasView* _theme_toggle(QWidget* parent);
    CanvasView* _language_toggle(QWidget* parent);
    void _update_clock_card();
    void save_config_reporting(const std::function<void(ConfigData&)>& edit);
    std::vector<StartupJob> make_startup_jobs();

    AppServices services_;
    ConfigStore config_;
    AppState state_;
    DrawContext draw_context_;
    QtScheduler* scheduler_;
    QImage window_icon_image_;
    std::vector<StartupJob> startup_jobs_;
    int tick_count_ = 0;
    std::string last_save_error_;

    // Widgets: all rebuilt by rebuild_layout.
    QWidget* root_frame_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QWidget* sidebar_nav_holder_ = nullptr;
    QWidget* sidebar_bottom_ = nullptr;
    QWidget* shell_ = nullptr;
    QWidget* content_ = nullptr;
    QStackedLayout* content_stack_ = nullptr;
    CanvasView* logo_canvas_ = nullptr;
    CanvasView* clock_canvas_ = nullptr;
    ClockCardItems clock_items_;
    CanvasView* promo_card_ = nullptr;
    CanvasView* theme_toggle_ = nullptr;
    CanvasView* language_toggle_ = nullptr;
    QLabel* version_badge_ = nullptr;
    std::vector<std::pair<std::string, QWidget*>> pages_;
    struct NavButton {
        CanvasView* canvas;
        std::string label;
        std::string icon;
    };
    std::map<std::string, NavButton> nav_buttons_;
    std::optional<std::string> nav_hover_;
    std::optional<std::string> active_page_;
    std::vector<QPointer<QWidget>> secondary_windows_;

    DashboardState dashboard_state_;
    std::unique_ptr<MetricSampler> sampler_;
    std::unique_ptr<SystemInfoController> system_info_;
    std::string public_ip_;
    SwitchPhotoCache switch_photos_;
    std::unique_ptr<DashboardPage> dashboard_page_;
};

}  // namespace tovrin::gui
