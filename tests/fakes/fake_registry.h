/*
 * Keeps an in-memory tree per hive and view, keyed by ASCII-folded path and name. Stored numbers
 * and texts live in values_, REG_BINARY marks in binary_, and first-set order with first-written
 * names in order_. Keys per hive and view live in keys_, with their spelling in names_. The set
 * helpers keep these in step, and the program's writes go through set unless fail_writes is
 * non-empty.
 */
#pragma once
// Registry for tests: keys and values set by the test, looked up without regard to ASCII
// case as Windows does; each view is a tree of its own. Subkeys enumerate in creation order.
// Writes behave as the real ones: a deletion refuses a key with subkeys; fail_writes makes
// every write fail with that text. A number set here reads as a REG_DWORD or REG_QWORD would;
// set_binary gives the REG_BINARY that value() reads as a number and text() not at all.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/ports/registry.h"

namespace tovrin::testing {

// Where the user account control settings live.
inline const std::string POLICIES_SYSTEM_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

class FakeRegistry : public Registry {
public:
    // Creates the key and its parents, records the name's order on first set, and clears any
    // binary mark, so a later plain set reads as text again.
    FakeRegistry& set(const std::string& path, const std::string& name, RegistryValue value,
                      RegistryHive hive = RegistryHive::local_machine, RegistryView view = RegistryView::view_64) {
        add_key(path, hive, view);
        remember(hive, view, path, name);
        binary_.erase({hive, view, fold(path), fold(name)});
        values_[{hive, view, fold(path), fold(name)}] = std::move(value);
        return *this;
    }

    // A REG_BINARY value: of 4 or 8 bytes it reads as a little-endian number, as on Windows.
    FakeRegistry& set_binary(const std::string& path, const std::string& name, const std::vector<std::uint8_t>& bytes,
                             RegistryHive hive = RegistryHive::local_machine,
                             RegistryView view = RegistryView::view_64) {
        // Byte i is shifted left by 8*i, so {0x01, 0x02, 0, 0} gives 0x0201 = 513; any other size
        // is stored with no number at all.
        if (bytes.size() == 4 || bytes.size() == 8) {
            std::uint64_t number = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i) number |= std::uint64_t{bytes[i]} << (8 * i);
            set(path, name, number, hive, view);
        } else {
            set_unreadable(path, name, hive, view);
        }
        // The mark is added after set, which would otherwise erase it; text() then refuses the
        // value while value() still answers the number.
        binary_.insert({hive, view, fold(path), fold(name)});
        return *this;
    }

    // A value of a type the program does not read (REG_BINARY of odd size, REG_NONE...).
    FakeRegistry& set_unreadable(const std::string& path, const std::string& name,
                                 RegistryHive hive = RegistryHive::local_machine,
                                 RegistryView view = RegistryView::view_64) {
        // The name stays remembered, so values() lists it with no value, while any stored value
        // and binary mark are removed.
        add_key(path, hive, view);
        remember(hive, view, path, name);
        values_.erase({hive, view, fold(path), fold(name)});
        binary_.erase({hive, view, fold(path), fold(name)});
        return *this;
    }

    // Creates the key and its parents.
    FakeRegistry& add_key(const std::string& path, RegistryHive hive = RegistryHive::local_machine,
                          RegistryView view = RegistryView::view_64) {
        // Walks backslash by backslash, so "A\B\C" adds "a", "a\b" and "a\b\c" in that order,
        // skipping those already present.
        std::string prefix;
        std::size_t start = 0;
        // Looping while start <= size handles the final segment; after it, start becomes size + 1
        // and the loop ends.
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            prefix = path.substr(0, end);
            auto& keys = keys_[{hive, view}];
            if (std::find(keys.begin(), keys.end(), fold(prefix)) == keys.end()) keys.push_back(fold(prefix));
            // names_ is shared by all hives and views, and each call overwrites it with the
            // spelling given this time.
            names_[fold(prefix)] = prefix;
            start = end + 1;
        }
        return *this;
    }

    std::optional<RegistryValue> value(RegistryHive hive, const std::string& path, const std::string& name,
                                       RegistryView view) const override {
        // Exact lookup on the folded key; unreadable values have no entry here, so they answer
        // nullopt.
        const auto it = values_.find({hive, view, fold(path), fold(name)});
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }

    std::optional<std::string> text(RegistryHive hive, const std::string& path, const std::string& name,
                                    RegistryView view) const override {
        // Binary-marked values never read as text; the rest defer to the base class
        // implementation.
        if (binary_.count({hive, view, fold(path), fold(name)})) return std::nullopt;
        return Registry::text(hive, path, name, view);
    }

    std::vector<std::string> subkey_names(RegistryHive hive, const std::string& path,
                                          RegistryView view) const override {
        std::vector<std::string> names;
        const auto keys = keys_.find({hive, view});
        if (keys == keys_.end()) return names;
        // Keeps only direct children: keys that start with the folded path plus a backslash and
        // hold no further backslash. They come in creation order, each named by the child part of
        // its stored spelling.
        const std::string parent = fold(path) + "\\";
        for (const std::string& key : keys->second) {
            if (key.size() <= parent.size() || key.compare(0, parent.size(), parent) != 0) continue;
            if (key.find('\\', parent.size()) != std::string::npos) continue;
            names.push_back(names_.at(key).substr(parent.size()));
        }
        return names;
    }

    bool key_exists(RegistryHive hive, const std::string& path, RegistryView view) const override {
        const auto keys = keys_.find({hive, view});
        return keys != keys_.end() && std::find(keys->second.begin(), keys->second.end(), fold(path)) != keys->second.end();
    }

    RegistryWriteResult set_default_value(RegistryHive hive, const std::string& path, const std::string& text,
                                          RegistryView view) override {
        // The default value is stored under the empty name.
        if (!fail_writes.empty()) return {false, false, fail_writes};
        set(path, "", text, hive, view);
        return {true, false, {}};
    }

    RegistryWriteResult delete_key(RegistryHive hive, const std::string& path, RegistryView view) override {
        if (!fail_writes.empty()) return {false, false, fail_writes};
        // A missing key returns with the second field set and the Windows not-found text.
        if (!key_exists(hive, path, view)) return {false, true, "The system cannot find the file specified."};
        // A key with any child is refused with "Access is denied.", as Windows does.
        if (!subkey_names(hive, path, view).empty()) return {false, false, "Access is denied."};
        // Only the key itself is removed from keys_; its values are cleared from all three value
        // structures, and its names_ entry is left in place.
        auto& keys = keys_[{hive, view}];
        keys.erase(std::find(keys.begin(), keys.end(), fold(path)));
        for (auto it = values_.begin(); it != values_.end();) {
            const auto& [h, v, p, n] = it->first;
            it = (h == hive && v == view && p == fold(path)) ? values_.erase(it) : std::next(it);
        }
        std::erase_if(binary_, [&](const ValueKey& key) {
            return std::get<0>(key) == hive && std::get<1>(key) == view && std::get<2>(key) == fold(path);
        });
        std::erase_if(order_, [&](const auto& entry) {
            return std::get<0>(entry.first) == hive && std::get<1>(entry.first) == view &&
                   std::get<2>(entry.first) == fold(path);
        });
        return {true, false, {}};
    }

    // Values enumerate in the order they were first set.
    std::vector<RegistryNamedValue> values(RegistryHive hive, const std::string& path,
                                           RegistryView view) const override {
        std::vector<RegistryNamedValue> found;
        // Iterates order_, so values come in first-set order; each one is re-read through value(),
        // giving nullopt for an unreadable one.
        for (const auto& [key, name] : order_) {
            if (std::get<0>(key) != hive || std::get<1>(key) != view || std::get<2>(key) != fold(path)) continue;
            found.push_back({name, value(hive, path, name, view)});
        }
        return found;
    }

    RegistryWriteResult set_string_value(RegistryHive hive, const std::string& path, const std::string& name,
                                         const std::string& text, RegistryView view) override {
        if (!fail_writes.empty()) return {false, false, fail_writes};
        set(path, name, text, hive, view);
        return {true, false, {}};
    }

    RegistryWriteResult delete_value(RegistryHive hive, const std::string& path, const std::string& name,
                                     RegistryView view) override {
        if (!fail_writes.empty()) return {false, false, fail_writes};
        const ValueKey key{hive, view, fold(path), fold(name)};
        const auto it = std::find_if(order_.begin(), order_.end(), [&](const auto& entry) { return entry.first == key; });
        // Fails as not found when the key is missing or the name was never set; an unreadable
        // value is in order_, so it can be deleted.
        if (!key_exists(hive, path, view) || it == order_.end()) {
            return {false, true, "The system cannot find the file specified."};
        }
        order_.erase(it);
        values_.erase(key);
        binary_.erase(key);
        return {true, false, {}};
    }

    std::string fail_writes;  // non-empty: every write fails with this text

private:
    // Folds ASCII letters only; other bytes are unchanged, so non-ASCII letters in UTF-8 still
    // compare by case.
    static std::string fold(std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }

    using ValueKey = std::tuple<RegistryHive, RegistryView, std::string, std::string>;

    void remember(RegistryHive hive, RegistryView view, const std::string& path, const std::string& name) {
        const ValueKey key{hive, view, fold(path), fold(name)};
        // Only the first write adds an entry, so the spelling of the name as first set is kept.
        if (std::none_of(order_.begin(), order_.end(), [&](const auto& entry) { return entry.first == key; })) {
            order_.emplace_back(key, name);
        }
    }

    std::map<ValueKey, RegistryValue> values_;
    std::set<ValueKey> binary_;  // values set as REG_BINARY
    std::vector<std::pair<ValueKey, std::string>> order_;  // every value, with its name as first written
    // Folded key paths per hive and view, in creation order.
    std::map<std::pair<RegistryHive, RegistryView>, std::vector<std::string>> keys_;
    std::map<std::string, std::string> names_;  // folded path -> path as first written
};

}  // namespace tovrin::testing
