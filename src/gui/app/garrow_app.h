#pragma once
// The main window: the frame, navigation, theme and language, the rebuild, the tick loop and
// the services. Features keep their own state; pages are built from the page table.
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
#include "core/settings/config.h"
#include "core/app/feature.h"
#include "core/programs/hidden_process.h"
#include "core/settings/resources.h"
#include "core/look/shell_drawing.h"
#include "core/app/startup_jobs.h"
#include "core/app/workers.h"
#include "core/app/notifier.h"
#include "core/assistance/web_addresses.h"
#include "core/draw/draw_context.h"
#include "core/ports/clock.h"
#include "core/ports/dialogs.h"
#include "core/ports/file_replace.h"
#include "core/ports/file_tree.h"
#include "core/ports/firewall.h"
#include "core/ports/gpu_load.h"
#include "core/ports/http_client.h"
#include "core/ports/ip_config_source.h"
#include "core/ports/metrics_source.h"
#include "core/ports/network_adapters.h"
#include "core/ports/pdf_engine.h"
#include "core/programs/elevated_runner.h"
#include "core/monitoring/public_location.h"
#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"
#include "core/ports/registry.h"
#include "core/ports/scheduler.h"
#include "core/ports/task_runner.h"
#include "core/ports/tcp_connector.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"
#include "core/tools/speed_test.h"
#include "gui/app/app_services.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"
#include "gui/widgets/generated_images.h"

class QLabel;
class QStackedLayout;

namespace tovrin::gui {

class CanvasView;

class GarrowApp : public QWidget, private WindowServices {
public:
    explicit GarrowApp(AppServices services, QWidget* parent = nullptr);
    ~GarrowApp() override;

    // Catalog text in the current language.
    std::string t(std::string_view key) const;
    Language lang() const { return state_.lang; }
    Theme theme() const { return state_.theme; }
    // The palette and language every drawing of this window uses; follows both switches.
    const DrawContext& draw_context() const { return draw_context_; }

    // Runs callback on the GUI thread after delay_ms; callable from any thread; dropped once
    // the window is gone.
    void safe_after(int delay_ms, std::function<void()> callback);
    Workers& workers() { return *workers_; }

    std::filesystem::path resource_path(std::string_view filename) const;
    std::optional<QImage> load_photo_image(std::string_view filename) const;
    void set_window_icon();
    const QImage& window_icon_image() const { return window_icon_image_; }
    void open_url(const std::string& url, const std::string& label = {});
    // Hands address (a web page or a system URI) to the system; false when it could not.
    bool open_address(const std::string& address);
    // The brand icon of a display name, looked up on disk once per name (misses too).
    std::optional<QImage> get_brand_icon(const std::string& name);

    // The header banner.
    bool _load_promo_image(const std::filesystem::path& path);
    void draw_promo_card();
    void _apply_remote_promotion(const std::string& target_url);
    CanvasView* promo_card() const { return promo_card_; }
    const std::string& promo_target_url() const { return promo_target_url_; }
    const QImage& promo_banner() const { return promo_banner_; }
    void open_tovrin_website();

    StartResult popen_hidden(const std::vector<std::string>& args, RunOptions options = {});
    std::string check_output_hidden(const std::vector<std::string>& args, RunOptions options = {});
    RunResult run_hidden(const std::vector<std::string>& args, RunOptions options = {});
    Dialogs& dialogs() { return *services_.dialogs; }
    const AppDirs& dirs() const { return services_.dirs; }
    LocalTime local_now() const { return services_.clock->local_now(); }
    const FileReplacer& replace_file() const { return services_.replace_file; }
    ProcessRunner& runner() { return *services_.runner; }
    // The PDF library shared by the PDF windows; none in a build without one.
    const std::shared_ptr<PdfEngine>& pdf_engine() const { return services_.pdf; }
    // None where the system has no registry.
    Registry* registry() { return services_.registry.get(); }
    std::shared_ptr<FileTree> file_tree() { return services_.file_tree; }
    // What the window was given; workers that may outlive it hold the shared parts.
    const AppServices& services() const { return services_; }
    std::shared_ptr<IpConfigSource> ip_config_source() const { return services_.ip_config; }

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
    // The page object built for key, when it is a P.
    template <typename P>
    P* page_as(const std::string& key) const {
        return dynamic_cast<P*>(page_object(key));
    }
    CanvasView* nav_button(const std::string& key) const;
    CanvasView* theme_toggle() const { return theme_toggle_; }
    CanvasView* language_toggle() const { return language_toggle_; }
    CanvasView* clock_canvas() const { return clock_canvas_; }
    QLabel* version_badge() const { return version_badge_; }

    // Secondary windows (IP configuration, tool windows) close on every rebuild.
    void register_secondary_window(QWidget* window);

    // The feature of type F; every feature exists from the constructor on.
    template <typename F>
    F& feature() const {
        return features_.get<F>();
    }
    // Adds a feature after the built-in ones (its start-up jobs are not run).
    void add_feature(std::unique_ptr<Feature> feature) { features_.add(std::move(feature)); }

    SwitchPhotoCache& switch_photos() { return switch_photos_; }
    AppState& state() { return state_; }
    ConfigStore& config() { return config_; }
    const std::vector<StartupJob>& startup_jobs() const { return startup_jobs_; }
    int tick_count() const { return tick_count_; }
    // Error text of the last failed configuration save, empty when it succeeded.
    const std::string& last_save_error() const { return last_save_error_; }
    // Whether anything of the window can be seen: shown, not minimised, mapped.
    bool drawing() const;

    // What pages and tool windows are given; follows the switches.
    const PageContext& context() const { return context_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* main_window() override { return this; }
    void add_secondary_window(QWidget* window) override { register_secondary_window(window); }
    std::optional<QImage> photo(std::string_view filename) const override { return load_photo_image(filename); }
    std::optional<QImage> brand_icon(const std::string& name) override { return get_brand_icon(name); }
    const QImage& window_icon() const override { return window_icon_image_; }
    bool showing(std::string_view page_key) const override { return drawing() && active_page_ == page_key; }
    void _refresh_context();
    void _tick();
    void _animate();
    void _start_animation();
    bool _animating_page() const;
    void _resume_drawing();
    // The clock card and the shown page, drawn from the current figures.
    void _draw_seen();
    void _build_style();
    void _build_layout();
    void _build_header(class QGridLayout* grid);
    void _build_body(class QGridLayout* grid);
    void _build_pages();
    void _create_version_badge();
    void _destroy_layout();
    void _build_promo_card(QWidget* parent);
    CanvasView* _theme_toggle(QWidget* parent);
    CanvasView* _language_toggle(QWidget* parent);
    void _update_clock_card();
    void save_config_reporting(const std::function<void(ConfigData&)>& edit);
    std::vector<StartupJob> make_startup_jobs();
    Page* page_object(const std::string& key) const;

    AppServices services_;
    ConfigStore config_;
    AppState state_;
    std::unique_ptr<Workers> workers_;
    FeatureSet features_;
    PageContext context_;
    DrawContext draw_context_;
    QImage window_icon_image_;
    std::vector<StartupJob> startup_jobs_;
    int tick_count_ = 0;
    TimerId animation_timer_ = 0;
    bool was_drawing_ = false;
    bool exposed_ = true;  // false while the window is unmapped
    std::string last_save_error_;
    SwitchPhotoCache switch_photos_;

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
    std::string promo_target_url_;
    QImage promo_banner_;  // null: the drawn fallback card
    Notifier<std::string>::Subscription promo_subscription_;
    std::map<std::string, std::optional<QImage>> brand_icon_images_;
    CanvasView* theme_toggle_ = nullptr;
    CanvasView* language_toggle_ = nullptr;
    QLabel* version_badge_ = nullptr;
    struct PageRecord {
        std::string key;
        QWidget* frame;
        std::unique_ptr<Page> page;  // none: the page shows its title
    };
    std::vector<PageRecord> pages_;
    struct NavButton {
        CanvasView* canvas;
        std::string label;
        std::string icon;
    };
    std::map<std::string, NavButton> nav_buttons_;
    std::optional<std::string> nav_hover_;
    std::optional<std::string> active_page_;
    std::vector<QPointer<QWidget>> secondary_windows_;
};

}  // namespace tovrin::gui
