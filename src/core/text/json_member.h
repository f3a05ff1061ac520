#pragma once
// Reading the members of a JSON object read from outside (through outside_json.h). One rule
// for every reader: a member that is missing or null, or asked of a value that is no object,
// is absent; so is a member of another type than the reader asks for.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovrin {

// The member; nullptr when absent.
template <class Json>
const Json* json_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A string member as it is.
template <class Json>
std::optional<std::string> json_string(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->template get<std::string>();
}

// A string member as it is, a member of any other type in its JSON form.
template <class Json>
std::optional<std::string> json_text(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value) return std::nullopt;
    return value->is_string() ? value->template get<std::string>() : value->dump();
}

// A boolean member (a number is no boolean).
template <class Json>
std::optional<bool> json_bool(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->template get<bool>();
}

// A number member (a boolean is no number).
template <class Json>
const Json* json_number(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    return value && value->is_number() ? value : nullptr;
}

}  // namespace tovrin
