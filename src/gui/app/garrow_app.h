#pragma once
// The main window: owns the long-lived state, the timers and every page.
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/config.h"
#include "core/app/hidden_process.h"
#include "core/app/resources.h"
#include "core/app/startup_jobs.h"
#include "core/ports/clock.h"
#include "core/ports/process_runner.h"

class QLabel;

namespace tovrin::gui {

class QtScheduler;

struct AppServices {
    AppDirs dirs;
    std::shared_ptr<ProcessRunner> runner;
    std::shared_ptr<Clock> clock;
    std::function<bool(const std::string&)> browser;  // opens an address
};

class GarrowApp : public QWidget {
public:
    explicit GarrowApp(AppServices services, QWidget* parent = nullptr);
    ~GarrowApp() override;

    // Catalog text in the current language.
    std::string t(std::string_view key) const;

    // Runs callback on the GUI thread after delay_ms; callable from any thread.
    void safe_after(int delay_ms, std::function<void()> callback);

    std::filesystem::path resource_path(std::string_view filename) const;
    std::optional<QImage> load_photo_image(std::string_view filename) const;
    void set_window_icon();
    const QImage& window_icon_image() const { return window_icon_image_; }
    void open_url(const std::string& url, const std::string& label = {});

    StartResult popen_hidden(const std::vector<std::string>& args, RunOptions options = {});
    std::string check_output_hidden(const std::vector<std::string>& args, RunOptions options = {});
    RunResult run_hidden(const std::vector<std::string>& args, RunOptions options = {});

    void switch_language();

    AppState& state() { return state_; }
    ConfigStore& config() { return config_; }
    const std::vector<StartupJob>& startup_jobs() const { return startup_jobs_; }
    int tick_count() const { return tick_count_; }
    // Error text of the last failed configuration save, empty when it succeeded.
    const std::string& last_save_error() const { return last_save_error_; }

private:
    void _tick();
    void _build_layout();
    void _destroy_layout();
    void save_config();
    std::vector<StartupJob> make_startup_jobs();

    AppServices services_;
    ConfigStore config_;
    AppState state_;
    QtScheduler* scheduler_;
    QImage window_icon_image_;
    std::vector<StartupJob> startup_jobs_;
    int tick_count_ = 0;
    std::string last_save_error_;

    QWidget* frame_ = nullptr;
    QLabel* clock_label_ = nullptr;
    QLabel* date_label_ = nullptr;
    std::vector<TextVar::Token> bindings_;
};

}  // namespace tovrin::gui
