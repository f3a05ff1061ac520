/*
 * Checks for a newer release. check_manifest fetches the manifest with a body ceiling, and
 * read_manifest_answer turns the response into an UpdateAnswer. UpdateFeature runs that on a
 * worker and shows the answer in French dialog boxes. Versions are compared as lists of digit
 * strings without leading zeros, so a piece never has to fit an integer type.
 */
#include <nlohmann/json.hpp>

#include "core/assistance/update_check.h"

#include "core/app/constants.h"
#include "core/app/log.h"
#include "core/assistance/promotion.h"
#include "core/assistance/remote_json.h"
#include "core/ports/http_error_text.h"

namespace tovrin {

// Splits at each dot; a leading, trailing or doubled dot makes an empty piece and so gives
// nothing. Example: "1.07.0" gives "1", "7", "0"; "1..2" and "1.a" give nothing.
std::optional<std::vector<std::string>> parse_version(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        std::string_view piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (piece.empty()) return std::nullopt;
        for (char c : piece)
            if (c < '0' || c > '9') return std::nullopt;
        while (piece.size() > 1 && piece.front() == '0') piece.remove_prefix(1);
        pieces.emplace_back(piece);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return pieces;
}

// Example: 1.10 against 1.9 compares "10" with "9" by length, so it is newer; 1.7 against 1.7.0 is
// older because only the lengths differ.
int compare_versions(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Without leading zeros, a longer piece is a larger number.
        if (a[i].size() != b[i].size()) return a[i].size() < b[i].size() ? -1 : 1;
        // With equal lengths and only digits, string order is numeric order.
        if (const int c = a[i].compare(b[i]); c != 0) return c < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

UpdateAnswer read_manifest_answer(const HttpResponse& response, const MakerAddresses& addresses) {
    UpdateAnswer answer;
    // The boxes are French whatever the window's language.
    if (!response.ok()) {
        answer.cause = http_error_text(Language::fr, response);
        return answer;
    }
    // A body cut at the ceiling is not parsed at all; the cause calls it too large.
    if (response.truncated) {
        answer.cause = http_failure_text(Language::fr, HttpFailure::too_large);
        return answer;
    }
    const auto manifest = parse_remote_object(response.body);
    // A manifest that arrived but cannot be read leaves cause empty, so the error box has no cause
    // line.
    if (!manifest) return answer;
    // A missing or non-text version becomes "", which parse_version refuses.
    const std::string latest = remote_text(*manifest, "version").value_or("");
    // Shown whole in the offer: a text no release would carry is a bad manifest.
    if (latest.size() > MAX_VERSION_TEXT) return answer;
    const auto theirs = parse_version(latest);
    // Our own version is parsed too, so a malformed APP_VERSION ends as a failed check rather than
    // a wrong offer.
    const auto ours = parse_version(APP_VERSION);
    if (!theirs || !ours) return answer;
    std::string url = remote_text(*manifest, "download_url").value_or("");
    // Only an https page is opened; anything else sends the user to the product page.
    if (!is_remote_https(url)) url = addresses.tovrin_website_url;
    // From here ok is true; available only when theirs is strictly newer, so an equal or older
    // manifest version gives the up-to-date box.
    return {true, latest, url, compare_versions(*theirs, *ours) > 0, {}};
}

UpdateAnswer check_manifest(HttpClient& http, const MakerAddresses& addresses) {
    // An address that is not https gives a default answer (ok false, no cause) without any
    // request.
    if (!is_remote_https(addresses.update_manifest_url)) return {};
    HttpRequest request;
    request.url = addresses.update_manifest_url;
    request.headers = {{"User-Agent", user_agent()}, {"Accept", "application/json"}};
    request.timeout_ms = UPDATE_TIMEOUT_MS;
    // The ceiling equals the parser's own limit; a longer body comes back truncated.
    request.max_body_bytes = REMOTE_JSON_LIMIT;
    const HttpResponse response = http.fetch(request);
    // Only an incomplete transfer is logged here; read_manifest_answer turns the response into the
    // answer's cause.
    if (!response.completed) log_line(LogLevel::warning, "update", "GET " + request.url + ": " + response.error);
    return read_manifest_answer(response, addresses);
}

UpdateFeature::UpdateFeature(Workers& workers, UpdateServices services)
    : workers_(workers),
      http_(std::move(services.http)),
      addresses_(std::move(services.addresses)),
      dialogs_(*services.dialogs),
      open_(std::move(services.open)) {}

void UpdateFeature::check_tovrin_update() {
    // The job captures copies of the client pointer and the addresses; with no client it gives a
    // failed answer, which becomes the error box.
    workers_.run_then(
        [http = http_, addresses = addresses_] { return http ? check_manifest(*http, addresses) : UpdateAnswer{}; },
        [this](const UpdateAnswer& answer) { _show_update_result(answer); });
}

void UpdateFeature::_show_update_result(const UpdateAnswer& answer) {
    // The fixed message, plus the cause only when one was set.
    if (!answer.ok) {
        std::string message = "La vérification des mises à jour est momentanément indisponible.";
        if (!answer.cause.empty()) message += "\n\nCause : " + answer.cause + ".";
        dialogs_.show_error(std::string(APP_NAME), message);
        return;
    }
    if (answer.available) {
        // The page opens only on yes and only when an opener was given.
        if (dialogs_.ask_yes_no("Mise à jour Tovrin", "Une nouvelle version est disponible : " + answer.latest +
                                                          ".\n\nOuvrir la page de téléchargement ?"))
            if (open_) open_(answer.url);
        return;
    }
    dialogs_.show_info("Mise à jour Tovrin",
                       "Tovrin est à jour.\n\nVersion installée : " + std::string(APP_VERSION));
}

}  // namespace tovrin
