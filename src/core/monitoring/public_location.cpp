/*
 * Finds the machine's public address and an estimated place for it. Three address services are
 * asked together through HttpClient::fetch_all, their answers are parsed per service, and
 * choose_public_ip picks one address, preferring IPv4. Unless forced, a cached result for the same
 * address and recent enough is returned; otherwise up to five location services are asked for that
 * address, each answer is read by parse_location_answer, and combine_location_answers takes a
 * case-folded majority for city, region and country. A failure result carries the HTTP details of
 * the failed stage so that location_line can name the cause; only a success produces a new cache
 * entry.
 */
#include "core/monitoring/public_location.h"

#include <exception>

#include "core/app/log.h"
#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/monitoring/public_ip.h"
#include "core/ports/http_error_text.h"
#include "core/text/case_fold.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {
namespace {

// Only a JSON object passes; arrays, scalars and unparsable text give none.
std::optional<LocationJson> parse_json_object(std::string_view body) {
    // Strict UTF-8: an answer with an undecodable byte is unreadable.
    LocationJson doc = parse_outside_json<LocationJson>(body);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

// Numbers and booleans count as present, even 0 and false.
bool non_empty(const LocationJson& v) {
    if (v.is_null()) return false;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    if (v.is_object() || v.is_array()) return !v.empty();
    return true;
}

std::string as_text(const LocationJson& v) {
    // Non-strings come back as their JSON text, e.g. the number 12 as "12".
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::string first_text(const LocationJson& obj, std::initializer_list<const char*> keys) {
    // Keys are tried in priority order; the first with a non-empty value wins.
    for (const char* key : keys) {
        auto it = obj.find(key);
        if (it != obj.end() && non_empty(*it)) return as_text(*it);
    }
    return {};
}

HttpRequest service_request(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.headers = {{"User-Agent", std::string(APP_NAME) + "/" + std::string(APP_VERSION)},
                 {"Accept", "application/json"}};
    // Five-second timeout and a 64 KiB body cap per service.
    r.timeout_ms = 5000;
    r.max_body_bytes = 64 * 1024;
    return r;
}

// Scheme and host: the location services' paths hold the user's own address, which the log
// has no use for.
std::string service_of(const std::string& url) {
    const std::size_t host = url.find("://");
    const std::size_t path = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
    return url.substr(0, path);
}

struct Bodies {
    std::vector<std::optional<std::string>> bodies;
    // Set when every service asked failed to answer with a 2xx: the first one's failure.
    std::optional<HttpResponse> failure;
};

// Only https settings are asked; the others stay silent without leaving the machine.
Bodies fetch_bodies(HttpClient& http, const std::vector<std::string>& urls) {
    // bodies keep the positions of urls; where maps request k back to its url index.
    std::vector<HttpRequest> requests;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (!is_https_url(urls[i])) continue;
        requests.push_back(service_request(urls[i]));
        where.push_back(i);
    }
    Bodies out;
    out.bodies.resize(urls.size());
    // No https URL at all: every body is empty and no failure is kept.
    if (requests.empty()) return out;
    const auto answers = http.fetch_all(requests);
    bool any_answer = false;
    for (std::size_t k = 0; k < answers.size() && k < where.size(); ++k) {
        const HttpResponse& a = answers[k];
        if (a.ok()) {
            any_answer = true;
            // A truncated 2xx still counts as an answer, but its body is dropped.
            if (!a.truncated) out.bodies[where[k]] = a.body;
            continue;
        }
        // A completed request is logged by its status, an incomplete one by its error text.
        const std::string why = a.completed ? "HTTP " + std::to_string(a.status) : a.error;
        log_line(LogLevel::warning, "location", "GET " + service_of(requests[k].url) + ": " + why);
        if (!out.failure) out.failure = a;
    }
    // The failure survives only if no request returned a 2xx and every request got a response
    // back.
    if (any_answer || answers.size() < requests.size()) out.failure.reset();
    return out;
}

LocationJson failure_of(const std::optional<HttpResponse>& failure) {
    // The HTTP fields are stored as plain JSON so failure_cause can rebuild a response from the
    // result later.
    LocationJson r = location_failure();
    if (failure) {
        r["http_completed"] = failure->completed;
        r["http_status"] = failure->status;
        r["http_failure"] = static_cast<int>(failure->failure);
    }
    return r;
}

// The phrase of a failure kept by failure_of; empty when the services' answers were at fault.
std::string failure_cause(const LocationJson& result, Language lang) {
    auto completed = result.find("http_completed");
    auto status = result.find("http_status");
    auto failure = result.find("http_failure");
    // All three fields must be present with these types; otherwise the failure came from unusable
    // answers and no cause is given.
    if (completed == result.end() || !completed->is_boolean() || status == result.end() ||
        !status->is_number_integer() || failure == result.end() || !failure->is_number_integer())
        return {};
    HttpResponse r;
    r.completed = completed->get<bool>();
    r.status = status->get<int>();
    const int kind = failure->get<int>();
    // An out-of-range kind is read as HttpFailure::other.
    r.failure = kind >= 0 && kind <= static_cast<int>(HttpFailure::other) ? static_cast<HttpFailure>(kind)
                                                                          : HttpFailure::other;
    return http_error_text(lang, r);
}

std::string strip_slash(std::string endpoint) {
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint;
}

}  // namespace

LocationJson location_failure() { return LocationJson{{"ok", false}, {"message", "unavailable"}}; }

std::optional<std::string> ipify_answer_address(std::string_view body) {
    const auto doc = parse_json_object(body);
    if (!doc) return std::nullopt;
    auto it = doc->find("ip");
    // The value must be a string; whether it is a valid address is checked later by
    // choose_public_ip.
    if (it == doc->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> cloudflare_answer_address(std::string_view body) {
    const std::string text = decode_utf8_lossy(body);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // The first line starting with "ip=" gives the value; a trailing CR from CRLF endings is
        // dropped.
        if (line.substr(0, 3) == "ip=") {
            std::string value(line.substr(3));
            if (!value.empty() && value.back() == '\r') value.pop_back();
            return value;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

// The first valid IPv4 address in candidate order wins; failing that, the first valid IPv6.
// Example: an IPv6, a missing answer, then an IPv4 gives the IPv4.
std::optional<std::string> choose_public_ip(const std::vector<std::optional<std::string>>& candidates) {
    std::optional<std::string> first;
    for (const auto& c : candidates) {
        if (!c) continue;
        const auto ip = valid_public_ip(*c);
        if (!ip) continue;
        if (ip->find('.') != std::string::npos) return ip;
        if (!first) first = ip;
    }
    return first;
}

std::optional<LocationAnswer> parse_location_answer(std::string_view body, bool in_location, std::string label) {
    const auto doc = parse_json_object(body);
    if (!doc) return std::nullopt;
    // An explicit "success": false rejects the answer.
    if (auto it = doc->find("success"); it != doc->end() && it->is_boolean() && !it->get<bool>()) return std::nullopt;
    // Any non-empty "error" rejects it unless it is literally false, which non_empty alone would
    // count as present.
    if (auto it = doc->find("error"); it != doc->end() && non_empty(*it) && !(it->is_boolean() && !it->get<bool>()))
        return std::nullopt;
    LocationJson obj = LocationJson::object();
    // With in_location the fields are read from a nested "location" object; if it is missing the
    // answer is still kept, with empty fields and null coordinates.
    if (!in_location) {
        obj = *doc;
    } else if (auto it = doc->find("location"); it != doc->end() && it->is_object()) {
        obj = *it;
    }
    LocationAnswer a;
    a.label = std::move(label);
    a.city = first_text(obj, {"city", "cityName"});
    a.region = first_text(obj, {"region", "region_name", "regionName"});
    a.country = first_text(obj, {"country_name", "country", "countryName"});
    std::vector<std::string> loc_parts;
    // "loc" is split on commas and used only as an exact pair: "1.5,2.5" gives lat "1.5" and lon
    // "2.5"; three parts are ignored.
    if (auto it = obj.find("loc"); it != obj.end() && it->is_string()) {
        const std::string loc = it->get<std::string>();
        std::size_t pos = 0;
        while (true) {
            const std::size_t comma = loc.find(',', pos);
            loc_parts.push_back(loc.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
    }
    const bool loc_pair = loc_parts.size() == 2;
    // "latitude" and "longitude" win over "loc" and keep their JSON type, number or string.
    if (auto it = obj.find("latitude"); it != obj.end() && !it->is_null()) a.lat = *it;
    else if (loc_pair) a.lat = loc_parts[0];
    if (auto it = obj.find("longitude"); it != obj.end() && !it->is_null()) a.lon = *it;
    else if (loc_pair) a.lon = loc_parts[1];
    return a;
}

// Trims, skips empty values, counts votes by case-folded equality and keeps the first spelling of
// the most voted value; ties go to the earliest. Example: "Paris", " paris", "Lyon" gives "Paris"
// with 2 votes.
Consensus consensus(const std::vector<std::string>& values) {
    std::vector<std::string> kept, folded;
    for (const auto& v : values) {
        std::string s = trim(v);
        if (s.empty()) continue;
        folded.push_back(case_fold(s));
        kept.push_back(std::move(s));
    }
    Consensus best;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        int votes = 0;
        for (const auto& f : folded) votes += f == folded[i] ? 1 : 0;
        if (votes > best.votes) best = {kept[i], votes};
    }
    return best;
}

LocationJson combine_location_answers(const std::vector<LocationAnswer>& answers, const std::string& ip) {
    std::vector<std::string> cities, regions, countries;
    for (const auto& a : answers) {
        cities.push_back(a.city);
        regions.push_back(a.region);
        countries.push_back(a.country);
    }
    const Consensus city = consensus(cities);
    const Consensus region = consensus(regions);
    const Consensus country = consensus(countries);

    // Coordinates come first from an answer with both values whose city matches the majority, then
    // from any answer with both.
    const LocationAnswer* coords = nullptr;
    const std::string city_key = case_fold(city.value);
    for (const auto& a : answers) {
        if (!a.lat.is_null() && !a.lon.is_null() && case_fold(trim(a.city)) == city_key) { coords = &a; break; }
    }
    if (!coords) {
        for (const auto& a : answers) {
            if (!a.lat.is_null() && !a.lon.is_null()) { coords = &a; break; }
        }
    }
    // Last resort: the first answer, whose coordinates may be null.
    if (!coords && !answers.empty()) coords = &answers.front();

    std::string source;
    // Labels joined in answer order, e.g. "A + B".
    for (const auto& a : answers) source += (source.empty() ? "" : " + ") + a.label;
    LocationJson r;
    r["ok"] = true;
    r["city"] = city.value.empty() ? "Ville inconnue" : city.value;
    r["region"] = region.value;
    r["country"] = country.value.empty() ? "Pays inconnu" : country.value;
    r["ip"] = ip;
    r["ip_type"] = ip.find('.') != std::string::npos ? "IPv4" : "IPv6";
    r["source"] = source;
    // Votes for the chosen city over all answers, those with no city included: 2 of 3 gives "2/3".
    r["agreement"] = std::to_string(city.votes) + "/" + std::to_string(answers.size());
    r["lat"] = coords ? coords->lat : LocationJson();
    r["lon"] = coords ? coords->lon : LocationJson();
    return r;
}

// A cache hit needs the same address, a numeric timestamp younger than
// PUBLIC_LOCATION_CACHE_SECONDS and a stored result with "ok" true, so a failure is never served
// from the cache.
std::optional<LocationJson> cached_location(const LocationJson& cache, const std::string& ip, double now_seconds) {
    if (!cache.is_object()) return std::nullopt;
    auto cip = cache.find("ip");
    auto ts = cache.find("timestamp");
    auto result = cache.find("result");
    if (cip == cache.end() || !cip->is_string() || cip->get<std::string>() != ip) return std::nullopt;
    if (ts == cache.end() || !ts->is_number()) return std::nullopt;
    if (!(now_seconds - ts->get<double>() < PUBLIC_LOCATION_CACHE_SECONDS)) return std::nullopt;
    if (result == cache.end() || !result->is_object()) return std::nullopt;
    auto ok = result->find("ok");
    if (ok == result->end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
    return *result;
}

LocationLookup fetch_public_location_data(HttpClient& http, const PublicLocationSettings& settings,
                                          const LocationJson& cache, double now_seconds, bool force) {
    LocationLookup out;
    out.result = location_failure();
    try {
        // The three address services in a fixed order; indices 0 to 2 match the candidates below.
        const auto addresses = fetch_bodies(http, {strip_slash(settings.ipify) + "/?format=json",
                                                strip_slash(settings.aws_checkip) + "/",
                                                strip_slash(settings.cloudflare) + "/cdn-cgi/trace"});
        const auto& bodies = addresses.bodies;
        std::vector<std::optional<std::string>> candidates(3);
        if (bodies[0]) candidates[0] = ipify_answer_address(*bodies[0]);
        // That service's whole body is the candidate; valid_public_ip trims it.
        if (bodies[1]) candidates[1] = decode_utf8_lossy(*bodies[1]);
        if (bodies[2]) candidates[2] = cloudflare_answer_address(*bodies[2]);
        const auto ip = choose_public_ip(candidates);
        if (!ip) {
            // No usable address: the failure reported is the address stage's.
            out.result = failure_of(addresses.failure);
            return out;
        }
        // force skips the cache and always asks the location services.
        if (!force) {
            if (auto cached = cached_location(cache, *ip, now_seconds)) {
                out.result = *cached;
                return out;
            }
        }
        const std::string target = percent_encode(*ip);
        // Each location service has its own path by position. Example: "/{}/json" with the address
        // "1::1" becomes "/1%3A%3A1/json".
        static const char* const PATHS[] = {"/{}/json", "/v1/ip/geo/{}.json", "/{}", "/{}", "/{}/json/"};
        std::vector<std::string> urls;
        // At most five location services are asked; any beyond the fifth are ignored.
        for (std::size_t i = 0; i < settings.locations.size() && i < 5; ++i) {
            std::string path = PATHS[i];
            path.replace(path.find("{}"), 2, target);
            urls.push_back(strip_slash(settings.locations[i].endpoint) + path);
        }
        const auto located = fetch_bodies(http, urls);
        const auto& answers_bodies = located.bodies;
        std::vector<LocationAnswer> answers;
        for (std::size_t i = 0; i < answers_bodies.size(); ++i) {
            if (!answers_bodies[i]) continue;
            // Only the third service nests its fields under "location".
            if (auto a = parse_location_answer(*answers_bodies[i], i == 2, settings.locations[i].label))
                answers.push_back(std::move(*a));
        }
        // No readable location answer: the failure reported is the location stage's.
        if (answers.empty()) {
            out.result = failure_of(located.failure);
            return out;
        }
        out.result = combine_location_answers(answers, *ip);
        // A cache entry is produced only here, on success, stamped with now_seconds.
        out.cache = LocationJson{{"ip", *ip}, {"timestamp", now_seconds}, {"result", out.result}};
    } catch (const std::exception&) {
        log_exception(LogLevel::warning, "location", "the public address lookup");
        out.result = location_failure();
        out.cache.reset();
    }
    return out;
}

std::string location_line(const LocationJson& result, Language lang) {
    // A non-empty string value, else the fallback.
    auto text = [&](const char* key, const std::string& fallback) {
        auto it = result.find(key);
        if (it != result.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
        return fallback;
    };
    auto ok = result.find("ok");
    // Anything but an object with "ok" true is a failure line, with the cause after a dash when
    // failure_cause finds one.
    if (!result.is_object() || ok == result.end() || !ok->is_boolean() || !ok->get<bool>()) {
        const std::string cause = failure_cause(result, lang);
        return t(lang, "public_ip_unavailable") + (cause.empty() ? "" : " \u2014 " + cause);
    }
    const std::string ip = text("ip", "IP inconnue");
    const std::string ip_type = text("ip_type", ip.find('.') != std::string::npos ? "IPv4" : "IPv6");
    std::string area;
    // An empty region is left out; city and country fall back to their unknown texts.
    for (const std::string& part : {text("city", "Ville inconnue"), text("region", ""), text("country", "Pays inconnu")}) {
        if (part.empty()) continue;
        if (!area.empty()) area += ", ";
        area += part;
    }
    // A result without "agreement" shows "1/1".
    return t(lang, "public_ip") + " " + ip_type + " : " + ip + " \u2022 " + t(lang, "public_ip_estimated") + " : " +
           area + " (" + text("agreement", "1/1") + " services)";
}

}  // namespace tovrin
