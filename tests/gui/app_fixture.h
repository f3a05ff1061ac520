#pragma once
// A main window on a temporary installation folder, with a clock, timers and workers the test
// controls: time moves with advance(), background work runs with run_workers().
#include <QCoreApplication>
#include <QLabel>
#include <atomic>
#include <filesystem>
#include <memory>

#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/public_location.h"
#include "core/ports/http_client.h"
#include "core/monitoring/shutdown_feature.h"
#include "core/sysinfo/system_info_feature.h"
#include "fakes/fake_metrics_source.h"
#include "fakes/fake_process_source.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_adapter_port.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"
#include "gui/app/app.h"
#include "gui/app/garrow_app.h"
#include "platform/platform.h"

namespace tovrin::testing {

// A machine whose facts never change.
class FixedSystemInfo : public SystemInfoSource {
public:
    SystemInfo fetch_system_info_fast() const override {
        ++calls;
        return record;
    }
    SystemInfo record{.windows = "Windows 11 Pro 23H2", .build = "22631", .cpu = "Test CPU"};
    mutable std::atomic<int> calls{0};
};

class SteppingClock : public Clock {
public:
    LocalTime local_now() const override {
        const int s = seconds_++;
        return {2026, 12, 15, 10, s / 60 % 60, s % 60};
    }

private:
    mutable std::atomic<int> seconds_{0};
};

// The running program, read as its main window the way tests use it; reset() ends it all.
struct RunningApp {
    std::unique_ptr<gui::App> root;
    gui::GarrowApp* operator->() const { return &root->window(); }
    gui::GarrowApp& operator*() const { return root->window(); }
    explicit operator bool() const { return root != nullptr; }
    void reset() { root.reset(); }
};

struct AppFixture {
    explicit AppFixture(const std::string& name) : dir(name), root(dir.path()) {
        std::filesystem::create_directories(root / "resources");
    }
    ~AppFixture() { app.reset(); }

    gui::GarrowApp& start() {
        gui::AppServices services;
        services.host = platform::host();
        services.dirs = app_dirs_for_executable(root);
        services.runner = runner;
        services.clock = std::make_shared<SteppingClock>();
        services.metrics = metrics;
        services.system_info = system_info;
        services.processes = processes;
        services.dialogs = dialogs;
        services.registry = registry;
        services.firewall = firewall;
        services.file_tree = file_tree;
        services.runtime_pack_folder = root / "runtimes";
        services.gpu_load = gpu_load;
        services.network_adapters = adapters;
        services.temperatures = temperatures;
        services.http = http;
        services.user_cache_dir = user_cache_dir;
        services.settings = settings;
        services.addresses = addresses;
        services.public_location = public_location;
        services.pdf = pdf;
        services.tcp = tcp;
        services.neighbours = neighbours;
        services.speed_test = speed_test;
        services.ip_config = ip_config;
        services.support_files = support_files;
        services.support_folder = support_folder;
        // Read at the start, after the test has set its variables.
        services.cleanup = cleanup_places ? *cleanup_places : platform::cleanup_places();
        services.startup = startup_places ? *startup_places : platform::startup_places();
        services.installed = platform::installed_programs();
        services.architecture = platform::processor_architecture();
        services.browser = [this](const std::string& url) {
            opened.push_back(url);
            return browser_opens;
        };
        if (!real_timers) {
            services.scheduler = scheduler;
            services.tasks = tasks;
        }
        app.root = std::make_unique<gui::App>(std::move(services));
        return *app;
    }

    // Moves the window's time ms forward, running its due timers and Qt's posted events.
    void advance(int ms) {
        scheduler->advance(ms);
        QCoreApplication::processEvents();
    }
    // Runs the waiting background work, then hands its results over.
    void run_workers() {
        tasks->run_all();
        advance(0);
    }

    // The composition root: features, settings, workers, start-up jobs.
    gui::App& program() { return *app.root; }
    DashboardFeature& dashboard() { return program().feature<DashboardFeature>(); }
    ShutdownFeature& shutdown() { return program().feature<ShutdownFeature>(); }
    SystemInfoFeature& system_info_feature() { return program().feature<SystemInfoFeature>(); }

    bool real_timers = false;  // the Qt event loop's timers and real threads
    TempDir dir;
    std::filesystem::path root;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ManualTaskRunner> tasks = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    std::shared_ptr<FakeMetricsSource> metrics = std::make_shared<FakeMetricsSource>();
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<FixedSystemInfo> system_info = std::make_shared<FixedSystemInfo>();
    std::shared_ptr<FakeProcessSource> processes = std::make_shared<FakeProcessSource>();
    std::shared_ptr<Registry> registry;  // none: no Windows components, as on Linux
    std::shared_ptr<FirewallPort> firewall;    // none: no Windows Firewall, as on Linux
    std::shared_ptr<FileTree> file_tree = platform::make_file_tree();
    std::shared_ptr<GpuLoadSource> gpu_load;  // none: not measured
    std::shared_ptr<ScriptedAdapterPort> adapters = std::make_shared<ScriptedAdapterPort>();
    std::function<std::vector<TemperatureReading>()> temperatures;
    std::shared_ptr<HttpClient> http;        // none: no web requests
    std::filesystem::path user_cache_dir;    // none: no promotion cache
    std::optional<ConfigPaths> settings;     // none: config.json beside the executable
    MakerAddresses addresses;
    PublicLocationSettings public_location;
    std::shared_ptr<PdfEngine> pdf;          // none: a build without a PDF library
    std::shared_ptr<TcpConnector> tcp;       // none: no port test
    std::shared_ptr<NeighbourTable> neighbours;  // none: the listing program alone
    // none: no support bundle button
    std::function<std::vector<ArchiveFile>(const std::function<void(const std::string&)>&)> support_files;
    std::filesystem::path support_folder;  // none: the Desktop, else home
    tovrin::extra_tools::SpeedTestSettings speed_test;
    std::shared_ptr<IpConfigSource> ip_config;  // none: the IP configuration cannot be read
    std::optional<tovrin::extra_tools::CleanupPlaces> cleanup_places;  // none: this system's
    std::optional<tovrin::extra_tools::StartupPlaces> startup_places;  // none: this system's
    std::vector<std::string> opened;
    bool browser_opens = true;  // false: a system where nothing takes an address
    RunningApp app;
};

}  // namespace tovrin::testing
