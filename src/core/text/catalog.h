#pragma once
// Text catalog lookups in the current language, and placeholder filling.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"

namespace tovrin {

using Catalog = std::map<std::string, std::string, std::less<>>;

// "fr" and "en" catalogs, built once from the data table.
const std::map<std::string, Catalog, std::less<>>& TEXTS();

// The text of key in lang; else the French text; else the key itself.
std::string t(Language lang, std::string_view key);
// The same on host: on Linux a text that would name Windows falsely has its own wording;
// Windows reads the plain catalog.
std::string t(Language lang, Host host, std::string_view key);

// Replaces every {name} whose name is given; unknown placeholders stay in place.
std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace tovrin
