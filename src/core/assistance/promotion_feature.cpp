/*
 * Hooks the promotion refresh into start-up. startup_job hands out the refresh by its name. The
 * refresh runs refresh_remote_promotion on a worker and passes any target it returns to
 * banner_refreshed.
 */
#include "core/assistance/promotion_feature.h"

namespace tovrin {

PromotionFeature::PromotionFeature(Workers& workers, PromotionServices services)
    : workers_(workers),
      http_(std::move(services.http)),
      addresses_(std::move(services.addresses)),
      cache_dir_(std::move(services.cache_dir)),
      is_image_(std::move(services.is_image)),
      replace_(std::move(services.replace)) {}

std::function<void()> PromotionFeature::startup_job(std::string_view name) {
    // Any other name gives an empty function.
    if (name == "refresh_remote_promotion_async") return [this] { refresh_remote_promotion_async(); };
    return {};
}

void PromotionFeature::refresh_remote_promotion_async() {
    // Without a client or a cache folder nothing starts, so banner_refreshed is never notified.
    if (!http_ || cache_dir_.empty()) return;
    // The job gets copies of the members and a clock read now, so it does not touch this; only the
    // second lambda captures this.
    workers_.run_then(
        [http = http_, addresses = addresses_, dir = cache_dir_, check = is_image_, clock = clock_(),
         replace = replace_] { return refresh_remote_promotion(*http, addresses, dir, check, clock, replace); },
        [this](const std::optional<std::string>& target) {
            if (target) banner_refreshed.notify(*target);
        });
}

}  // namespace tovrin
