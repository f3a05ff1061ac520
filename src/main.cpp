#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/log_file.h"
#include "core/settings/command_line.h"
#include "gui/app/app.h"
#include "gui/app/garrow_app.h"
#include "gui/app/system_clock.h"
#include "pdf/pdf_engine_factory.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    const auto dirs = tovrin::app_dirs_for_executable(tovrin::platform::executable_dir());
    const auto settings = tovrin::platform::settings_paths(dirs);
    // Read before the application object, which wants a display.
    const auto action = tovrin::parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (action != tovrin::CommandLineAction::open_window) {
        tovrin::platform::attach_parent_console();
        const auto text = action == tovrin::CommandLineAction::print_help ? tovrin::help_text(settings.config_path)
                                                                           : tovrin::version_text(settings.config_path);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // What fails in the background goes to tovrin.log in the settings folder.
    tovrin::install_log_sink(std::make_shared<tovrin::FileLogSink>(tovrin::log_file_path(settings.config_path)));
    QApplication app(argc, argv);
    // Wayland shells match the window to tovrin.desktop, and so to its menu icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("tovrin"));
    // After the application object: Qt makes the process per-monitor aware (v2) itself, and
    // an earlier call would leave it at v1. This only covers a Qt that did not.
    tovrin::platform::make_process_dpi_aware();
    tovrin::gui::AppServices services;
    services.host = tovrin::platform::host();
    services.dirs = dirs;
    services.settings = settings;
    std::shared_ptr<tovrin::ProcessRunner> runner = tovrin::platform::make_process_runner();
    services.runner = runner;
    services.processes = tovrin::platform::make_process_source(runner);
    services.clock = std::make_shared<tovrin::gui::SystemClock>();
    services.browser = [](const std::string& url) { return tovrin::platform::open_url(url); };
    services.metrics = tovrin::platform::make_metrics_source();
    services.system_info = tovrin::platform::make_system_info_source();
    services.replace_file = tovrin::platform::replace_file;
    services.pdf = tovrin::pdf::make_pdf_engine();
    services.registry = tovrin::platform::make_registry();
    services.file_tree = tovrin::platform::make_file_tree();
    services.elevation = tovrin::platform::make_elevation_host();
    services.network_adapters = tovrin::platform::make_network_adapter_port(runner);
    services.firewall = tovrin::platform::make_firewall(runner);
    services.ip_config = tovrin::platform::make_ip_config_source(runner);
    services.gpu_load = tovrin::platform::make_gpu_load_source(services.runner);
    services.temperatures = [runner = services.runner] { return tovrin::platform::collect_hardware_temperatures(*runner); };
    services.http = tovrin::platform::make_http_client();
    services.user_cache_dir = tovrin::platform::user_cache_dir();
    services.tcp = tovrin::platform::make_tcp_connector();
    services.neighbours = tovrin::platform::make_neighbour_table();
    services.cleanup = tovrin::platform::cleanup_places();
    services.startup = tovrin::platform::startup_places();
    services.installed = tovrin::platform::installed_programs();
    services.architecture = tovrin::platform::processor_architecture();
    tovrin::gui::App program(std::move(services));
    program.window().show();
    return app.exec();
}
