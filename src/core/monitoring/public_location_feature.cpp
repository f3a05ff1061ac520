/*
 * Runs the public-location lookup on a worker thread and hands its result back through a
 * mutex-guarded Shared block, which the GUI side polls every 120 ms. refresh_public_location_async
 * marks the feature as loading, clears the published result and queues the worker.
 * apply_public_location_result keeps rescheduling itself until the worker has published. It then
 * copies the result, updates the dashboard's address and location line, and saves any new cache
 * record to the config. The constructor seeds the cache from the config's "public_location_cache"
 * entry.
 */
#include "core/monitoring/public_location_feature.h"

#include <chrono>

#include "core/app/log.h"
#include "core/text/catalog.h"

namespace tovrin {
namespace {

constexpr int POLL_MS = 120;
constexpr int AFTER_LANGUAGE_SWITCH_MS = 250;

// Seconds since the epoch as a double; used only when the services supply no now_seconds function.
double system_now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

PublicLocationFeature::PublicLocationFeature(Workers& workers, PublicLocationServices services)
    : workers_(workers),
      http_(std::move(services.http)),
      config_(*services.config),
      dashboard_(*services.dashboard),
      settings_(std::move(services.settings)),
      now_seconds_(services.now_seconds ? std::move(services.now_seconds) : system_now_seconds) {
    const ConfigData data = config_.snapshot();
    // Only an object is taken; any other stored value leaves the cache null.
    if (auto it = data.find("public_location_cache"); it != data.end() && it->is_object()) shared_->cache = *it;
}

std::function<void()> PublicLocationFeature::startup_job(std::string_view name) {
    if (name != "refresh_public_location_async") return {};
    return [this] { refresh_public_location_async(); };
}

void PublicLocationFeature::language_changed(Language lang) {
    // The first call only records the language; a lookup restarts only when a known language
    // changes to another.
    const bool switched = lang_.has_value() && *lang_ != lang;
    lang_ = lang;
    // The dashboard has put the pending text back; a new lookup writes the line anew.
    if (switched) workers_.after(AFTER_LANGUAGE_SWITCH_MS, [this] { refresh_public_location_async(); });
}

LocationJson PublicLocationFeature::public_location_cache() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->cache;
}

void PublicLocationFeature::refresh_public_location_async(bool force) {
    // A request made while a lookup runs is dropped, even one with force.
    if (loading_) return;
    loading_ = true;
    // Both results are cleared so that the poll waits for this lookup's answer and not the
    // previous one.
    result_ = LocationJson();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->result.reset();
    }
    workers_.run_then(
        [shared = shared_, http = http_, settings = settings_, now = now_seconds_, force] {
            LocationLookup lookup;
            // Preset failure, so a missing HTTP client or a caught exception still publishes a
            // result and ends the poll.
            lookup.result = location_failure();
            try {
                LocationJson cache;
                {
                    std::lock_guard lock(shared->mutex);
                    cache = shared->cache;
                }
                if (http) lookup = fetch_public_location_data(*http, settings, cache, now(), force);
            } catch (...) {
                log_exception(LogLevel::warning, "location", "the public address lookup");
                lookup.result = location_failure();
                lookup.cache.reset();
            }
            std::lock_guard lock(shared->mutex);
            // The cache is replaced only when the lookup returned a record; cache_changed makes
            // the GUI side save it.
            if (lookup.cache) {
                shared->cache = *lookup.cache;
                shared->cache_changed = true;
            }
            shared->result = std::move(lookup.result);
        },
        [] {});
    workers_.after(POLL_MS, [this] { apply_public_location_result(); });
}

void PublicLocationFeature::apply_public_location_result() {
    std::optional<LocationJson> new_cache;
    {
        std::lock_guard lock(shared_->mutex);
        // Not published yet: poll again in another 120 ms.
        if (!shared_->result) {
            workers_.after(POLL_MS, [this] { apply_public_location_result(); });
            return;
        }
        result_ = *shared_->result;
        if (shared_->cache_changed) new_cache = shared_->cache;
        shared_->cache_changed = false;
    }
    loading_ = false;
    const Language lang = lang_.value_or(Language::fr);
    auto ok = result_.find("ok");
    // Only an ok result changes public_ip, so a failed lookup leaves the previous address shown;
    // an ok result without a string ip shows "IP inconnue".
    if (result_.is_object() && ok != result_.end() && ok->is_boolean() && ok->get<bool>()) {
        auto ip = result_.find("ip");
        dashboard_.public_ip = ip != result_.end() && ip->is_string() ? ip->get<std::string>() : "IP inconnue";
    }
    // Saved here rather than on the worker, which may outlive the settings store.
    if (new_cache) config_.update_and_save([&](ConfigData& data) { data["public_location_cache"] = *new_cache; });
    // The line is rewritten after every finished lookup, whether it failed or not.
    dashboard_.geo_text.set(location_line(result_, lang));
}

}  // namespace tovrin
