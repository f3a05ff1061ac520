#pragma once
// Port: the Windows registry. Every call names its view, so a 32-bit build and a 64-bit
// build see the same keys. Writes exist only for the few per-user switches the program owns.
// Threads: any thread, at once (component checks on a worker, the context-menu switch on the
// GUI thread); a backend keeps no state between calls.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovrin {

enum class RegistryHive { local_machine, current_user };

enum class RegistryView {
    view_64,  // KEY_WOW64_64KEY
    view_32,  // KEY_WOW64_32KEY
};

// REG_SZ and REG_EXPAND_SZ (not expanded) give text, REG_MULTI_SZ the list of its items
// (inner empty items kept), REG_DWORD and REG_QWORD a number. REG_BINARY of 4 or 8 bytes
// also gives a number, read little-endian: drivers store some sizes that way.
using RegistryValue = std::variant<std::string, std::vector<std::string>, std::uint64_t>;

struct RegistryWriteResult {
    bool ok = false;
    bool missing = false;    // a deletion found no such key
    std::string error_text;  // the system's reason when not ok
};

// One value of a key as enumerated; value is none for a type the program does not read.
struct RegistryNamedValue {
    std::string name;
    std::optional<RegistryValue> value;
};

class Registry {
public:
    virtual ~Registry() = default;
    // None when the key cannot be opened, the value is missing or of another type.
    virtual std::optional<RegistryValue> value(RegistryHive hive, const std::string& path,
                                               const std::string& name, RegistryView view) const = 0;
    // The value for a reader that wants text whatever the type; none when value() would be none
    // and for a type that has no text:
    //   REG_SZ, REG_EXPAND_SZ: as stored (not expanded)
    //   REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD: the number in decimal (14 gives "14")
    //   REG_MULTI_SZ: its first item (none for an empty list)
    //   REG_BINARY and every other type: none, even where value() gives a number
    // The default reads value(); a backend whose numbers may come from REG_BINARY overrides it.
    virtual std::optional<std::string> text(RegistryHive hive, const std::string& path, const std::string& name,
                                            RegistryView view) const {
        const auto found = value(hive, path, name, view);
        if (!found) return std::nullopt;
        return text_of(*found);
    }
    // The text form of a value already read, by the rules of text().
    static std::optional<std::string> text_of(const RegistryValue& value) {
        if (const auto* text = std::get_if<std::string>(&value)) return *text;
        if (const auto* number = std::get_if<std::uint64_t>(&value)) return std::to_string(*number);
        const auto& items = std::get<std::vector<std::string>>(value);
        if (items.empty()) return std::nullopt;
        return items.front();
    }
    // Names of the subkeys, enumerated by index until the enumeration fails; empty when the
    // key cannot be opened.
    virtual std::vector<std::string> subkey_names(RegistryHive hive, const std::string& path,
                                                  RegistryView view) const = 0;
    // Whether the key can be opened for reading.
    virtual bool key_exists(RegistryHive /*hive*/, const std::string& /*path*/, RegistryView /*view*/) const {
        return false;
    }
    // Creates the key (and its parents) when needed and sets its default value to text (REG_SZ).
    virtual RegistryWriteResult set_default_value(RegistryHive /*hive*/, const std::string& /*path*/,
                                                  const std::string& /*text*/, RegistryView /*view*/) {
        return {false, false, "read-only registry"};
    }
    // Deletes the key alone: a key that still holds subkeys is refused, never emptied.
    virtual RegistryWriteResult delete_key(RegistryHive /*hive*/, const std::string& /*path*/, RegistryView /*view*/) {
        return {false, false, "read-only registry"};
    }
    // The key's values, enumerated by index until the enumeration fails; empty when the key
    // cannot be opened.
    virtual std::vector<RegistryNamedValue> values(RegistryHive /*hive*/, const std::string& /*path*/,
                                                   RegistryView /*view*/) const {
        return {};
    }
    // Creates the key (and its parents) when needed and sets the named value to text (REG_SZ).
    virtual RegistryWriteResult set_string_value(RegistryHive /*hive*/, const std::string& /*path*/,
                                                 const std::string& /*name*/, const std::string& /*text*/,
                                                 RegistryView /*view*/) {
        return {false, false, "read-only registry"};
    }
    // Deletes the named value of an existing key (the key is never created); missing is set
    // when the key or the value is not there.
    virtual RegistryWriteResult delete_value(RegistryHive /*hive*/, const std::string& /*path*/,
                                             const std::string& /*name*/, RegistryView /*view*/) {
        return {false, false, "read-only registry"};
    }
};

}  // namespace tovrin
