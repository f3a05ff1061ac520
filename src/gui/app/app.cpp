/*
 * Composition root. It fills unset ports with Qt or thread defaults, then builds the settings
 * store, the workers, the features, the main window and the start-up jobs in that order.
 * add_features registers each feature with the narrow service struct it needs; several of them
 * take pointers into the dashboard feature. Start-up jobs from startup_schedule are matched by
 * name to the first feature offering one. Each is wrapped so it does nothing once the destructor
 * has cut the workers' lifeline.
 */
#include "gui/app/app.h"

#include <filesystem>
#include <string>
#include <utility>

#include "core/assistance/promotion.h"
#include "core/assistance/promotion_feature.h"
#include "core/assistance/update_check.h"
#include "core/diagnostic/diagnostic_feature.h"
#include "core/emails/email_feature.h"
#include "core/firewall/firewall_feature.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/internet_feature.h"
#include "core/monitoring/public_location_feature.h"
#include "core/monitoring/shutdown_feature.h"
#include "core/processes/process_feature.h"
#include "core/programs/elevated_runner.h"
#include "core/sysinfo/system_info_feature.h"
#include "core/tools/advanced_tools.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_dialogs.h"
#include "gui/app/qt_scheduler.h"
#include "gui/app/qt_translations.h"
#include "gui/assistance/promo_banner.h"

namespace tovrin::gui {

namespace {

DiagnosticServices diagnostic_services(const AppServices& services) {
    DiagnosticServices d;
    d.registry = services.registry;
    // The elevated runner exists only when a process runner does; otherwise the diagnostic feature
    // gets none.
    if (services.runner) d.elevated = std::make_shared<ElevatedRunner>(*services.runner, services.elevation);
    d.runner = services.runner.get();
    d.dialogs = services.dialogs.get();
    // The address is handed to the browser port when one is set, and the call reports true in both
    // cases.
    d.browser = [browser = services.browser](const std::string& url) {
        if (browser) browser(url);
        return true;
    };
    // An empty folder setting falls back to "runtimes" under the base directory.
    d.runtime_pack_folder =
        services.runtime_pack_folder.empty() ? services.dirs.base_dir / "runtimes" : services.runtime_pack_folder;
    d.system_root = services.elevation.system_root;
    return d;
}

}  // namespace

App::App(AppServices services) : services_(std::move(services)) {
    // Message boxes need their parent, which comes last.
    std::shared_ptr<QtDialogs> qt_dialogs;
    // The chained assignment keeps a typed pointer to the default dialogs, so their parent can be
    // set once the window exists.
    if (!services_.dialogs) services_.dialogs = qt_dialogs = std::make_shared<QtDialogs>(nullptr);
    if (!services_.scheduler) services_.scheduler = std::make_shared<QtScheduler>();
    if (!services_.tasks) services_.tasks = std::make_shared<ThreadTaskRunner>();
    // Explicit settings paths take precedence over the defaults derived from the base and source
    // directories.
    config_ = std::make_unique<ConfigStore>(
        services_.settings ? *services_.settings : config_paths(services_.dirs.base_dir, services_.dirs.source_dir),
        services_.replace_file);
    // The workers need the scheduler and task runner, which is why the defaults above come first.
    workers_ = std::make_unique<Workers>(*services_.scheduler, *services_.tasks);
    // Features must exist before the window, which receives the whole set.
    add_features();
    window_ = std::make_unique<GarrowApp>(services_, *config_, *workers_, features_);
    // Only the default dialogs get a parent; injected dialogs are left untouched.
    if (qt_dialogs) qt_dialogs->set_parent(window_.get());
    // The window has read the saved language; Qt's own dialogs follow it from here on.
    use_qt_translations(window_->state().lang);
    // Built after the features so that each scheduled job can be matched by name to a feature's
    // job.
    startup_jobs_ = make_startup_jobs();
    schedule_startup_jobs(*services_.scheduler, startup_jobs_);
}

App::~App() {
    // Nothing a worker or timer hands back may reach the window or a feature from here on.
    workers_->lifeline()->cut();
    window_.reset();
    // Qt's own dialogs shown after the App is gone go back to English.
    use_qt_translations(Language::en);
}

void App::add_features() {
    Workers& w = *workers_;
    const AppServices& s = services_;
    // The dashboard is added first because the public location, Internet and process features keep
    // its address or its sampler.
    auto& dashboard = features_.add(std::make_unique<DashboardFeature>(w, DashboardServices{s.metrics, s.gpu_load}));
    features_.add(std::make_unique<PublicLocationFeature>(
        w, PublicLocationServices{s.http, config_.get(), &dashboard, s.public_location, {}}));
    features_.add(std::make_unique<InternetFeature>(
        w, InternetServices{s.network_adapters, s.dialogs.get(), config_.get(), &dashboard, {}}));
    features_.add(std::make_unique<ShutdownFeature>(w, ShutdownServices{s.dialogs.get(), s.runner.get(), s.host}));
    features_.add(std::make_unique<SystemInfoFeature>(w, SystemInfoServices{s.system_info, s.temperatures}));
    features_.add(std::make_unique<ProcessFeature>(
        w, ProcessServices{s.processes, &dashboard.sampler(), s.dialogs.get()}));
    features_.add(std::make_unique<DiagnosticFeature>(w, diagnostic_services(s)));
    features_.add(std::make_unique<EmailFeature>(w, EmailServices{config_.get()}));
    features_.add(std::make_unique<FirewallFeature>(w, FirewallServices{s.firewall, s.dialogs.get()}));
    features_.add(std::make_unique<PromotionFeature>(
        w, PromotionServices{s.http, s.addresses,
                             s.user_cache_dir.empty() ? std::filesystem::path() : promo_cache_dir(s.user_cache_dir),
                             is_decodable_image, s.replace_file}));
    features_.add(std::make_unique<UpdateFeature>(
        w, UpdateServices{s.http, s.addresses, s.dialogs.get(), [browser = s.browser](const std::string& url) {
                              if (browser) browser(url);
                          }}));
    features_.add(std::make_unique<AdvancedToolsFeature>(
        w, AdvancedToolsFeature::Services{s.registry, s.runner, s.dialogs.get(), s.host, s.installed,
                                          s.elevation.system_root}));
}

std::vector<StartupJob> App::make_startup_jobs() {
    auto jobs = startup_schedule();
    for (auto& job : jobs) {
        for (const auto& f : features_.all()) {
            // The first feature offering a job of this name wins. Jobs no feature offers keep the
            // run that startup_schedule gave them.
            if (auto run = f->startup_job(job.name)) {
                // The wrapper holds its own copy of the lifeline, so a job firing after the
                // destructor's cut skips the feature.
                job.run = [line = workers_->lifeline(), run = std::move(run)] {
                    if (line->alive()) run();
                };
                break;
            }
        }
    }
    return jobs;
}

}  // namespace tovrin::gui
