#pragma once
// The header banner's lasting half: the addresses, the cache folder and the once-per-start
// background refresh. The window's header shows what it chooses.
#include <filesystem>
#include <memory>
#include <string>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/assistance/promotion.h"

namespace tovrin {

struct PromotionServices {
    std::shared_ptr<HttpClient> http;  // none: no refresh
    MakerAddresses addresses;
    std::filesystem::path cache_dir;  // empty: no per-user cache, only the shipped banners
    ImageCheck is_image;              // whether a downloaded banner can be shown
    FileReplacer replace;             // none: a plain rename
};

class PromotionFeature final : public Feature {
public:
    PromotionFeature(Workers& workers, PromotionServices services);

    std::function<void()> startup_job(std::string_view name) override;

    // Starts the refresh on a worker; a success notifies banner_refreshed with the target.
    void refresh_remote_promotion_async();
    Notifier<std::string> banner_refreshed;

    PromoChoice startup_choice() const { return choose_startup_promotion(cache_dir_, addresses_, clock_()); }
    const MakerAddresses& addresses() const { return addresses_; }
    const std::filesystem::path& cache_dir() const { return cache_dir_; }
    std::filesystem::path cached_banner() const { return promo_cache_image(cache_dir_); }

    // The current time as the expiry rule reads it; tests give their own.
    std::function<PromoClock()> clock_ = system_promo_clock;

private:
    Workers& workers_;
    std::shared_ptr<HttpClient> http_;
    MakerAddresses addresses_;
    std::filesystem::path cache_dir_;
    ImageCheck is_image_;
    FileReplacer replace_;
};

}  // namespace tovrin
