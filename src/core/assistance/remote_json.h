#pragma once
// Reading the maker's JSON answers (promotion configuration, update manifest): untrusted.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tovrin {

using RemoteObject = nlohmann::ordered_json;

inline constexpr std::size_t REMOTE_JSON_LIMIT = 262144;
inline constexpr int REMOTE_JSON_MAX_NESTING = 64;

// The answer as a JSON object: valid UTF-8, at most 262,144 bytes, nested at most 64 levels,
// an object at the top. Anything else gives nothing.
std::optional<RemoteObject> parse_remote_object(std::string_view body);

// A member read as text and trimmed: strings as they are, numbers in their JSON form, other
// values (and a missing key) give nothing.
std::optional<std::string> remote_text(const RemoteObject& object, std::string_view key);

// Remote data may only name https addresses: "https://" exactly, followed by a host.
bool is_remote_https(std::string_view url);

}  // namespace tovrin
