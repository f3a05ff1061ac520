#include <QApplication>

#include "gui/app/garrow_app.h"
#include "gui/app/system_clock.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // After the application object: Qt makes the process per-monitor aware (v2) itself, and
    // an earlier call would leave it at v1. This only covers a Qt that did not.
    tovrin::platform::make_process_dpi_aware();
    tovrin::gui::AppServices services;
    services.dirs = tovrin::app_dirs_for_executable(tovrin::platform::executable_dir());
    std::shared_ptr<tovrin::ProcessRunner> runner = tovrin::platform::make_process_runner();
    services.runner = runner;
    services.processes = tovrin::platform::make_process_source(runner);
    services.clock = std::make_shared<tovrin::gui::SystemClock>();
    services.browser = [](const std::string& url) { return tovrin::platform::open_url(url); };
    services.metrics = tovrin::platform::make_metrics_source();
    services.system_info = tovrin::platform::make_system_info_source();
    services.replace_file = tovrin::platform::replace_file;
    services.registry = tovrin::platform::make_registry();
    services.elevation = tovrin::platform::make_elevation_host();
    services.network_adapters = tovrin::platform::make_network_adapter_port(runner);
    services.firewall = tovrin::platform::make_firewall(runner);
    services.gpu_load = tovrin::platform::make_gpu_load_source(services.runner);
    services.temperatures = [runner = services.runner] { return tovrin::platform::collect_hardware_temperatures(*runner); };
    services.http = tovrin::platform::make_http_client();
    services.user_cache_dir = tovrin::platform::user_cache_dir();
    tovrin::gui::GarrowApp window(std::move(services));
    window.show();
    return app.exec();
}
