/*
 * Reads untrusted remote JSON. It checks the body's size, UTF-8 and top-level shape, turns string
 * or number members into trimmed text, and checks that addresses are https.
 */
#include "core/text/json_member.h"
#include "core/assistance/remote_json.h"

#include "core/ports/http_client.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {

std::optional<RemoteObject> parse_remote_object(std::string_view body) {
    if (body.size() > REMOTE_JSON_LIMIT) return std::nullopt;
    // A lossy decode that changes the text means the body held invalid UTF-8, so the body is
    // refused rather than repaired.
    if (decode_utf8_lossy(body) != body) return std::nullopt;
    RemoteObject value = parse_outside_json<RemoteObject>(body, REMOTE_JSON_MAX_NESTING);
    if (!value.is_object()) return std::nullopt;
    return value;
}

std::optional<std::string> remote_text(const RemoteObject& object, std::string_view key) {
    if (const auto text = json_string(object, key)) return trim(*text);
    if (const RemoteObject* number = json_number(object, key)) return trim(number->dump());
    return std::nullopt;
}

bool is_remote_https(std::string_view url) {
    // The exact lowercase prefix is required before is_https_url judges the rest.
    return url.starts_with("https://") && is_https_url(std::string(url));
}

}  // namespace tovrin
