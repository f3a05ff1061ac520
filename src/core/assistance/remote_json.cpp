#include "core/assistance/remote_json.h"

#include "core/ports/http_client.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {

namespace {

// Counted on the text, so nothing deep is ever built.
bool nests_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<RemoteObject> parse_remote_object(std::string_view body) {
    if (body.size() > REMOTE_JSON_LIMIT) return std::nullopt;
    if (decode_utf8_lossy(body) != body) return std::nullopt;
    if (!nests_within(body, REMOTE_JSON_MAX_NESTING)) return std::nullopt;
    RemoteObject value = RemoteObject::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;
    return value;
}

std::optional<std::string> remote_text(const RemoteObject& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) return trim(it->get<std::string>());
    if (it->is_number()) return trim(it->dump());
    return std::nullopt;
}

bool is_remote_https(std::string_view url) {
    return url.starts_with("https://") && is_https_url(std::string(url));
}

}  // namespace tovrin
