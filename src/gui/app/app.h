#pragma once
// The composition root: the defaults of the services, the settings, the workers, the features
// and the main window, built once in that order and torn down in the reverse.
#include <memory>
#include <vector>

#include "core/app/feature.h"
#include "core/app/startup_jobs.h"
#include "core/app/workers.h"
#include "core/settings/config.h"
#include "gui/app/app_services.h"

namespace tovrin::gui {

class GarrowApp;

class App {
public:
    // Needs the application object.
    explicit App(AppServices services);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    GarrowApp& window() const { return *window_; }
    const AppServices& services() const { return services_; }
    ConfigStore& config() const { return *config_; }
    Workers& workers() const { return *workers_; }
    FeatureSet& features() { return features_; }
    // The feature of type F; every one exists from the constructor on.
    template <typename F>
    F& feature() const {
        return features_.get<F>();
    }
    // Start-up jobs, as scheduled at construction.
    const std::vector<StartupJob>& startup_jobs() const { return startup_jobs_; }

private:
    void add_features();
    std::vector<StartupJob> make_startup_jobs();

    AppServices services_;
    std::unique_ptr<ConfigStore> config_;
    std::unique_ptr<Workers> workers_;
    FeatureSet features_;
    std::unique_ptr<GarrowApp> window_;
    std::vector<StartupJob> startup_jobs_;
};

}  // namespace tovrin::gui
