#pragma once
// The lookup of the public address and location, started at start-up and after a language
// switch; its line goes to the Home page's quick information.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/settings/config.h"
#include "core/app/feature.h"
#include "core/app/workers.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/public_location.h"

namespace tovrin {

struct PublicLocationServices {
    std::shared_ptr<HttpClient> http;  // none: every lookup fails
    ConfigStore* config = nullptr;     // where the last location is kept
    DashboardFeature* dashboard = nullptr;  // shows the location line
    PublicLocationSettings settings;
    std::function<double()> now_seconds;  // seconds since 1970 UTC; none: the system clock
};

class PublicLocationFeature final : public Feature {
public:
    PublicLocationFeature(Workers& workers, PublicLocationServices services);

    std::function<void()> startup_job(std::string_view name) override;
    void language_changed(Language lang) override;

    // Dropped while a lookup runs; with force the cache is not used.
    void refresh_public_location_async(bool force = false);
    bool public_location_loading() const { return loading_; }
    // The record read from config.json at start, then the one of the last lookup that located.
    LocationJson public_location_cache() const;
    // The finished lookup's result; null while one runs or before the first.
    const LocationJson& public_location_result() const { return result_; }

private:
    void apply_public_location_result();

    struct Shared {
        std::mutex mutex;
        std::optional<LocationJson> result;  // published once by the worker
        LocationJson cache;
        bool cache_changed = false;  // the worker replaced cache; config.json is behind
    };

    Workers& workers_;
    std::shared_ptr<HttpClient> http_;
    ConfigStore& config_;
    DashboardFeature& dashboard_;
    PublicLocationSettings settings_;
    std::function<double()> now_seconds_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool loading_ = false;
    LocationJson result_;
    std::optional<Language> lang_;
};

}  // namespace tovrin
