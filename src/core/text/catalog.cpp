/*
 * Builds the per-language catalogs once from the text tables and looks keys up along a fallback
 * chain: the Linux wording when on Linux, then the requested language, then French, then the key
 * itself. fill_placeholders then substitutes named values into a looked-up text.
 */
#include "core/text/catalog.h"

#include "core/text/texts_table.h"

namespace tovrin {

namespace {
Catalog build(std::span<const TextEntry> entries) {
    Catalog out;
    // emplace keeps the first text when a key appears twice in a table.
    for (const auto& e : entries) out.emplace(std::string(e.key), std::string(e.text));
    return out;
}
}  // namespace

const std::map<std::string, Catalog, std::less<>>& TEXTS() {
    // A function-local static, so the maps are built on the first call and shared by every later
    // one.
    static const std::map<std::string, Catalog, std::less<>> catalogs = {
        {"fr", build(TEXTS_FR)},
        {"en", build(TEXTS_EN)},
    };
    return catalogs;
}

std::string t(Language lang, std::string_view key) {
    const auto& all = TEXTS();
    if (auto c = all.find(language_code(lang)); c != all.end()) {
        if (auto it = c->second.find(key); it != c->second.end()) return it->second;
    }
    // The map above always holds "fr", so this find never returns end.
    const auto& fr = all.find(std::string_view("fr"))->second;
    if (auto it = fr.find(key); it != fr.end()) return it->second;
    return std::string(key);
}

std::string t(Language lang, Host host, std::string_view key) {
    if (host == Host::linux) {
        // Built on the first Linux lookup and kept apart from TEXTS(), so the Linux wording only
        // overrides and never feeds the French fallback.
        static const Catalog linux_fr = build(TEXTS_FR_LINUX), linux_en = build(TEXTS_EN_LINUX);
        const Catalog& own = lang == Language::en ? linux_en : linux_fr;
        if (auto it = own.find(key); it != own.end()) return it->second;
    }
    return t(lang, key);
}

std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // A "{" with no later "}" is copied literally, as is everything after it.
            auto close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                auto name = text.substr(i + 1, close - i - 1);
                bool replaced = false;
                for (const auto& [k, v] : values) {
                    if (k == name) {
                        out += v;
                        replaced = true;
                        break;
                    }
                }
                // An unknown name copies only the "{" and resumes right after it, so "{x}" stays
                // as it is and an inner brace can still open a placeholder: "{{a}" with a = 1
                // gives "{1".
                if (replaced) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace tovrin
