#pragma once
// The public address and its approximate location: three address services and five location
// services asked at once, a majority per field, and a 15-minute cache per address.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/language.h"
#include "core/ports/http_client.h"

namespace tovrin {

using LocationJson = nlohmann::ordered_json;

struct LocationService {
    std::string endpoint;  // https scheme and host (and an optional path prefix)
    std::string label;     // named in `source`
};

// Where the services are; a setting that is not https makes that service silent.
struct PublicLocationSettings {
    std::string ipify = "https://api.ipify.org";
    std::string aws_checkip = "https://checkip.amazonaws.com";
    std::string cloudflare = "https://www.cloudflare.com";
    std::vector<LocationService> locations = {
        {"https://ipinfo.io", "IPinfo"},
        {"https://get.geojs.io", "GeoJS"},
        {"https://api.ipapi.is", "ipapi.is"},
        {"https://ipwho.is", "ipwho.is"},
        {"https://ipapi.co", "ipapi"},
    };
};

inline constexpr double PUBLIC_LOCATION_CACHE_SECONDS = 900;

// What one location service told, once its answer was taken.
struct LocationAnswer {
    std::string city, region, country;
    LocationJson lat, lon;  // null when not given
    std::string label;
};

// Address service answers (bodies of 2xx answers; nullopt for a silent service) → the
// address text each gives, before validation.
std::optional<std::string> ipify_answer_address(std::string_view body);
std::optional<std::string> cloudflare_answer_address(std::string_view body);
// The address services' candidates in order → the public address (canonical), if any.
std::optional<std::string> choose_public_ip(const std::vector<std::optional<std::string>>& candidates);

// One location answer body; nullopt when skipped. in_location: the third service's form.
std::optional<LocationAnswer> parse_location_answer(std::string_view body, bool in_location, std::string label);

struct Consensus {
    std::string value;
    int votes = 0;
};
// Trimmed non-empty values; the most frequent by case folding, ties to the first.
Consensus consensus(const std::vector<std::string>& values);

// The answering services in order → the full location result (ok true).
LocationJson combine_location_answers(const std::vector<LocationAnswer>& answers, const std::string& ip);

LocationJson location_failure();

// The cache record's result when it is fresh for ip (now − timestamp < 900 s, ok true).
std::optional<LocationJson> cached_location(const LocationJson& cache, const std::string& ip, double now_seconds);

struct LocationLookup {
    LocationJson result;               // the location result
    std::optional<LocationJson> cache; // the new cache record, when location services answered
};

// The whole lookup (`fetch_public_location_data`); any thread. cache: the record held now.
LocationLookup fetch_public_location_data(HttpClient& http, const PublicLocationSettings& settings,
                                          const LocationJson& cache, double now_seconds, bool force);

// The line of the quick information for a finished lookup, in lang's texts.
std::string location_line(const LocationJson& result, Language lang);

}  // namespace tovrin
