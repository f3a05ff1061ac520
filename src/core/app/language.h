#pragma once
// The interface language and the theme inside the program; config.json keeps their texts.
#include <string_view>

namespace tovrin {

enum class Language { fr, en };
enum class Theme { dark, light };

// "fr" / "en", as stored in config.json and as catalog keys.
constexpr std::string_view language_code(Language lang) { return lang == Language::en ? "en" : "fr"; }
// "en" gives English; anything else French.
constexpr Language language_from_setting(std::string_view value) {
    return value == "en" ? Language::en : Language::fr;
}
constexpr Language toggled_language(Language lang) { return lang == Language::fr ? Language::en : Language::fr; }

// "dark" / "light", as stored in config.json.
constexpr std::string_view theme_code(Theme theme) { return theme == Theme::light ? "light" : "dark"; }
// "light" gives the light theme; anything else dark.
constexpr Theme theme_from_setting(std::string_view value) { return value == "light" ? Theme::light : Theme::dark; }
constexpr Theme toggled_theme(Theme theme) { return theme == Theme::dark ? Theme::light : Theme::dark; }

// Short page-local labels chosen inline by language.
template <typename T>
constexpr const T& pick(Language lang, const T& fr, const T& en) {
    return lang == Language::fr ? fr : en;
}
constexpr std::string_view pick(Language lang, std::string_view fr, std::string_view en) {
    return lang == Language::fr ? fr : en;
}
// Two literals give a literal, so a std::string or a QString is made from the pick directly.
constexpr const char* pick(Language lang, const char* fr, const char* en) { return lang == Language::fr ? fr : en; }

}  // namespace tovrin
