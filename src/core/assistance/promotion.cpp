/*
 * Picks the banner shown at start-up from a cached copy of the remote promotion settings, and
 * refreshes that cache over HTTPS. The refresh fetches the settings, falls back to a default image
 * and target when the promotion has ended or is off, fetches the image, checks it and moves it
 * into place, and only then writes the settings. The chooser later reads those settings and the
 * image file back. Expiry times are parsed from a strict ISO-like form and compared with a
 * PromoClock, whose local-time conversion the caller may replace.
 */
#include <nlohmann/json.hpp>

#include "core/assistance/promotion.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/app/constants.h"
#include "core/app/log.h"
#include "core/text/strings.h"

namespace tovrin {

namespace fs = std::filesystem;

fs::path promo_cache_dir(const fs::path& user_cache_root) { return user_cache_root / "Oltrane" / "Tovrin" / "promo"; }
fs::path promo_cache_config(const fs::path& cache_dir) { return cache_dir / "config.json"; }
fs::path promo_cache_image(const fs::path& cache_dir) { return cache_dir / "banner.png"; }
// The image is written under this temporary name first, then moved over the cached banner.
fs::path promo_temp_image(const fs::path& cache_dir) { return cache_dir / "banner.tmp"; }

// Sent as "<name>/<version>" with both requests.
std::string user_agent() { return std::string(APP_NAME) + "/" + std::string(APP_VERSION); }

// Treats t as UTC. For 1970-03-01 00:00: y is 1970, era 4, yoe 370, doy 0, doe 135139 and days 59,
// giving 5097600 seconds. Years start in March, so a leap day falls at their end.
std::int64_t civil_to_seconds(const CivilTime& t) {
    // Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
    const std::int64_t y = t.year - (t.month <= 2 ? 1 : 0);
    // Subtracting 399 first makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = t.month;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t system_local_to_utc(const CivilTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A value of -1 lets the C library decide whether daylight saving applies at that moment.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    // Outside what the C library can tell: read as UTC rather than fail.
    return seconds == std::time_t(-1) ? civil_to_seconds(t) : static_cast<std::int64_t>(seconds);
}

// The current time is read once, so every check made with this clock compares against the same
// instant.
PromoClock system_promo_clock() { return {static_cast<std::int64_t>(std::time(nullptr)), system_local_to_utc}; }

namespace {

// Exactly n digits at text[at].
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t n) {
    // Fails past the end of text; isdigit gets an unsigned char, so bytes above 127 are not passed
    // as negative values.
    if (at + n > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; parse_moment checks the month before calling.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

struct Moment {
    CivilTime civil;
    // Empty when the text names no zone; such a moment is read as local time.
    std::optional<int> offset_seconds;
};

// Accepts "YYYY-MM-DD", optionally followed by 'T' or a space and "HH:MM", then an optional ":SS"
// with an optional '.' or ',' fraction, then nothing, "Z", or "+HH:MM"/"-HH:MM". For example,
// "2024-05-01T12:34:56+02:00" gives an offset of 7200.
std::optional<Moment> parse_moment(std::string_view text) {
    Moment m;
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    // The day's digit check already proves the text has ten characters, so text[4] and text[7]
    // exist.
    if (!y || !mo || !d || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Dates are checked against the real month length, so 2023-02-29 is refused and 2024-02-29 is
    // kept.
    if (*y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *d > days_in_month(*y, *mo)) return std::nullopt;
    m.civil = {*y, *mo, *d, 0, 0, 0};
    std::size_t at = 10;
    // A date alone means midnight, local time.
    if (at == text.size()) return m;
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    ++at;
    const auto h = digits(text, at, 2);
    // The check on at + 2 keeps text[at + 2] in range; an hour with no minutes is refused.
    if (!h || at + 2 >= text.size() || text[at + 2] != ':') return std::nullopt;
    const auto mi = digits(text, at + 3, 2);
    if (!mi || *h > 23 || *mi > 59) return std::nullopt;
    m.civil.hour = *h;
    m.civil.minute = *mi;
    at += 5;
    if (at < text.size() && text[at] == ':') {
        const auto s = digits(text, at + 1, 2);
        if (!s || *s > 59) return std::nullopt;
        m.civil.second = *s;
        at += 3;
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            std::size_t end = at + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // A separator must be followed by at least one digit.
            if (end == at + 1) return std::nullopt;
            at = end;  // fractions of a second never decide the outcome
        }
    }
    if (at == text.size()) return m;
    // 'Z' is accepted only as the last character.
    if (text[at] == 'Z' && at + 1 == text.size()) {
        m.offset_seconds = 0;
        return m;
    }
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    const int sign = text[at] == '-' ? -1 : 1;
    const auto oh = digits(text, at + 1, 2);
    // The offset needs its colon, so "+0200" is refused, and the offset must end the text exactly.
    if (!oh || at + 3 >= text.size() || text[at + 3] != ':') return std::nullopt;
    const auto om = digits(text, at + 4, 2);
    if (!om || at + 6 != text.size() || *oh > 23 || *om > 59) return std::nullopt;
    m.offset_seconds = sign * (*oh * 3600 + *om * 60);
    return m;
}

// The cache's configuration; nothing when it is missing or not a settings object.
std::optional<RemoteObject> read_cached_config(const fs::path& cache_dir) {
    std::error_code ec;
    const fs::path path = promo_cache_config(cache_dir);
    // A missing settings file yields an empty object, which goes on to the usual checks rather
    // than straight to the default choice.
    if (!fs::is_regular_file(path, ec)) return RemoteObject::object();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    // Reads at most PROMO_CONFIG_LIMIT + 1 bytes, then shortens the buffer to what was actually
    // read.
    text.resize(PROMO_CONFIG_LIMIT + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parse_remote_object(text);
}

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Returns an error text on failure and nothing on success.
    if (!out) return "cannot write";
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check catches a write that fails only when it is flushed.
    out.close();
    if (!out) return "cannot write";
    return std::nullopt;
}

bool put_in_place(const fs::path& temp, const fs::path& target, const FileReplacer& replace) {
    // A result that tests true means failure; without a replacer, rename_replace_file moves the
    // file. On failure the temporary file is removed.
    const auto failed = replace ? replace(temp, target) : rename_replace_file(temp, target);
    if (failed) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

std::optional<bool> promo_expired(std::string_view expires_at, const PromoClock& clock) {
    const auto moment = parse_moment(trim(expires_at));
    if (!moment) return std::nullopt;
    // With an offset, the civil time is shifted to UTC, so 12:00+02:00 ends at 10:00 UTC; without
    // one, the clock's local conversion decides.
    const std::int64_t end = moment->offset_seconds ? civil_to_seconds(moment->civil) - *moment->offset_seconds
                                                    : clock.local_to_utc(moment->civil);
    // An end equal to now already counts as ended.
    return clock.now_utc >= end;
}

bool promo_enabled(const RemoteObject& config) {
    const auto it = config.find("enabled");
    // No key means enabled.
    if (it == config.end()) return true;
    const auto& v = *it;
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.get<std::int64_t>() != 0;
    if (v.is_number_float()) return v.get<double>() != 0.0;
    // Strings, arrays and objects count as on when non-empty, so "" is off while the string "0" is
    // on.
    if (v.is_string() || v.is_array() || v.is_object()) return !v.empty() && !(v.is_string() && v.get<std::string>().empty());
    // Any other kind of value counts as enabled.
    return true;
}

PromoChoice choose_startup_promotion(const fs::path& cache_dir, const MakerAddresses& addresses,
                                     const PromoClock& clock) {
    // Starts from the built-in banner and its address, returned unchanged whenever the cache
    // cannot be read or its expiry cannot be told.
    PromoChoice choice{PromoBanner::wendrix, addresses.wendrix_website_url};
    if (cache_dir.empty()) return choice;
    const auto config = read_cached_config(cache_dir);
    if (!config) return choice;
    const std::string target = remote_text(*config, "target_url").value_or("");
    bool expired = false;
    if (const auto it = config->find("expires_at"); it != config->end()) {
        const auto text = remote_text(*config, "expires_at");
        // An expiry that remote_text gives no text for keeps the built-in choice; the refresh
        // instead treats it as ended.
        if (!text) return choice;
        // An empty expiry means no end.
        if (!text->empty()) {
            const auto ended = promo_expired(*text, clock);
            if (!ended) return choice;
            expired = *ended;
        }
    }
    // Ended or switched off: the second built-in banner is shown, opening the cached default
    // address only when that address is an https text.
    if (expired || !promo_enabled(*config)) {
        choice.banner = PromoBanner::oltrane;
        const auto it = config->find("default_target_url");
        // Only an https address from the cache may be opened; anything else is the home page.
        const bool usable = it != config->end() && it->is_string() && is_remote_https(it->get<std::string>());
        choice.target = usable ? it->get<std::string>() : addresses.oltrane_website_url;
        return choice;
    }
    std::error_code ec;
    // The cached banner is shown only with its image on disk and an https target; otherwise the
    // built-in choice stays.
    if (fs::is_regular_file(promo_cache_image(cache_dir), ec) && is_remote_https(target)) {
        choice.banner = PromoBanner::cached;
        choice.target = target;
    }
    return choice;
}

namespace {

// Nothing is shown when the refresh fails (the cached banner stays): the log says why.
HttpResponse fetch_logged(HttpClient& http, const HttpRequest& request) {
    // Transport failures and unsuccessful statuses are logged separately; the response goes back
    // unchanged either way.
    HttpResponse response = http.fetch(request);
    if (!response.completed)
        log_line(LogLevel::warning, "promotion", "GET " + request.url + ": " + response.error);
    else if (!response.ok())
        log_line(LogLevel::warning, "promotion", "GET " + request.url + ": HTTP " + std::to_string(response.status));
    return response;
}

}  // namespace

// Returns the address the new banner opens, or nothing when any step fails; cached files are
// replaced only after the data they will hold has been fetched and checked.
std::optional<std::string> refresh_remote_promotion(HttpClient& http, const MakerAddresses& addresses,
                                                    const fs::path& cache_dir, const ImageCheck& is_image,
                                                    const PromoClock& clock, const FileReplacer& replace) {
    if (cache_dir.empty() || !is_remote_https(addresses.promo_config_url)) return std::nullopt;
    HttpRequest request;
    request.url = addresses.promo_config_url;
    request.headers = {{"User-Agent", user_agent()}, {"Accept", "application/json"}};
    request.timeout_ms = PROMO_CONFIG_TIMEOUT_MS;
    request.max_body_bytes = PROMO_CONFIG_LIMIT;
    const HttpResponse answer = fetch_logged(http, request);
    // A body cut at max_body_bytes is refused rather than parsed.
    if (!answer.ok() || answer.truncated) return std::nullopt;
    const auto config = parse_remote_object(answer.body);
    if (!config) return std::nullopt;

    std::string image_url = remote_text(*config, "image_url").value_or("");
    std::string target = remote_text(*config, "target_url").value_or("");
    bool expired = false;
    if (config->contains("expires_at")) {
        const auto text = remote_text(*config, "expires_at");
        // Here an expiry that gives no text counts as ended, so the defaults are fetched.
        if (!text) {
            expired = true;
        } else if (!text->empty()) {
            expired = promo_expired(*text, clock).value_or(true);  // unreadable counts as ended
        }
    }
    if (expired || !promo_enabled(*config)) {
        // A default key that is present but not text gives an empty address, which then meets the
        // https check below; an absent key takes the built-in address.
        image_url = config->contains("default_image_url") ? remote_text(*config, "default_image_url").value_or("")
                                                           : addresses.promo_default_image_url;
        target = config->contains("default_target_url") ? remote_text(*config, "default_target_url").value_or("")
                                                         : addresses.oltrane_website_url;
    }
    // Both addresses must be https before anything more is fetched.
    if (!is_remote_https(image_url) || !is_remote_https(target)) return std::nullopt;

    HttpRequest image_request;
    image_request.url = image_url;
    image_request.headers = {{"User-Agent", user_agent()}};
    image_request.timeout_ms = PROMO_IMAGE_TIMEOUT_MS;
    image_request.max_body_bytes = PROMO_IMAGE_LIMIT;
    const HttpResponse image = fetch_logged(http, image_request);
    // The body size is checked again, on top of the truncation flag.
    if (!image.ok() || image.truncated || image.body.size() > PROMO_IMAGE_LIMIT) return std::nullopt;

    std::error_code ec;
    fs::create_directories(cache_dir, ec);
    // An error is tolerated when the folder exists anyway.
    if (ec && !fs::is_directory(cache_dir)) return std::nullopt;
    const fs::path temp = promo_temp_image(cache_dir);
    if (write_file(temp, image.body)) return std::nullopt;
    // Without a checker, nothing is moved into place.
    if (!is_image || !is_image(temp)) return std::nullopt;  // the temporary file stays
    // The image is replaced before the settings, so a later failure leaves the new image beside
    // the old settings.
    if (!put_in_place(temp, promo_cache_image(cache_dir), replace)) return std::nullopt;

    std::string text;
    try {
        // The fetched settings are stored as received, not the defaults chosen above, and the
        // chooser works those out again. The text is indented by two with non-ASCII kept, and
        // invalid UTF-8 makes dump throw.
        text = config->dump(2, ' ', /*ensure_ascii=*/false);
    } catch (...) {
        log_exception(LogLevel::warning, "promotion", "writing the settings after the banner");
        return std::nullopt;
    }
    // A separate temporary name keeps the settings apart from the image's temporary file.
    const fs::path config_temp = cache_dir / "config.json.tmp";
    if (write_file(config_temp, text)) return std::nullopt;
    if (!put_in_place(config_temp, promo_cache_config(cache_dir), replace)) return std::nullopt;
    // For an ended or disabled promotion, this is the default target.
    return target;
}

}  // namespace tovrin
