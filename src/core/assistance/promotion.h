#pragma once
// The header banner's rules: the campaign's switch and expiry, the start-up choice from the
// per-user cache, and the background refresh that fills that cache.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/assistance/remote_json.h"
#include "core/assistance/web_addresses.h"
#include "core/ports/file_replace.h"
#include "core/ports/http_client.h"

namespace tovrin {

inline constexpr std::string_view WENDRIX_PROMO_BANNER_FILE = "wendrix_promo_banner.png";
inline constexpr std::string_view OLTRANE_DEFAULT_PROMO_BANNER_FILE = "oltrane_default_promo_banner.png";
inline constexpr int PROMO_BANNER_WIDTH = 400;
inline constexpr int PROMO_BANNER_HEIGHT = 99;
inline constexpr std::size_t PROMO_CONFIG_LIMIT = 262144;
inline constexpr std::size_t PROMO_IMAGE_LIMIT = 5000000;
inline constexpr int PROMO_CONFIG_TIMEOUT_MS = 6000;
inline constexpr int PROMO_IMAGE_TIMEOUT_MS = 8000;

// "Oltrane/Tovrin/promo" under the per-user cache folder.
std::filesystem::path promo_cache_dir(const std::filesystem::path& user_cache_root);
std::filesystem::path promo_cache_config(const std::filesystem::path& cache_dir);  // config.json
std::filesystem::path promo_cache_image(const std::filesystem::path& cache_dir);   // banner.png
std::filesystem::path promo_temp_image(const std::filesystem::path& cache_dir);    // banner.tmp

// A calendar date and time of day.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// Seconds since 1970-01-01 00:00 of a time read as UTC.
std::int64_t civil_to_seconds(const CivilTime& t);

// How a time without a zone, read as local time, becomes seconds since the epoch.
using LocalToUtc = std::function<std::int64_t(const CivilTime&)>;
// The machine's own rule (the C library's local time).
std::int64_t system_local_to_utc(const CivilTime& t);

struct PromoClock {
    std::int64_t now_utc = 0;  // seconds since the epoch
    LocalToUtc local_to_utc = system_local_to_utc;
};
// The machine's clock.
PromoClock system_promo_clock();

// Whether the campaign has ended at now: an ISO 8601 date, or date and time (seconds and
// fractions optional, "T" or a blank between), optionally with "Z" or a ±HH:MM offset. A
// date alone is midnight at the start of that day; no zone means local time. Nothing: the
// text cannot be read.
std::optional<bool> promo_expired(std::string_view expires_at, const PromoClock& clock);

// `enabled`: missing, or anything but false, null, 0, "", [] and {}, is on.
bool promo_enabled(const RemoteObject& config);

enum class PromoBanner { wendrix, oltrane, cached };
struct PromoChoice {
    PromoBanner banner = PromoBanner::wendrix;
    std::string target;
};

// What the header shows at a layout build, from the cached configuration and banner. An
// unreadable cache keeps what was chosen so far (the Wendrix banner and page). Every target
// is an https address.
PromoChoice choose_startup_promotion(const std::filesystem::path& cache_dir, const MakerAddresses& addresses,
                                     const PromoClock& clock);

// Whether a file holds an image that can be decoded (the GUI's decoder, with its size limit).
using ImageCheck = std::function<bool(const std::filesystem::path&)>;

// The refresh: fetches the configuration and the banner it names, checks the image and puts
// banner.png and config.json in the cache. Returns the target to use, or nothing on any
// failure (what was written stays). replace puts a finished file in place (empty: a rename).
std::optional<std::string> refresh_remote_promotion(HttpClient& http, const MakerAddresses& addresses,
                                                    const std::filesystem::path& cache_dir,
                                                    const ImageCheck& is_image, const PromoClock& clock,
                                                    const FileReplacer& replace = {});

// "Tovrin/1.07".
std::string user_agent();

}  // namespace tovrin
