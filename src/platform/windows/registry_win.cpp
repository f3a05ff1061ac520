// Registry reads through RegOpenKeyExW / RegQueryValueExW / RegEnumKeyExW, writes through
// RegCreateKeyExW / RegSetValueExW / RegDeleteKeyExW, values listed with RegEnumValueW and
// deleted with RegDeleteValueW, always with an explicit view.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/windows/system_info_win.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// Owns one opened registry handle and closes it on destruction. Copying is deleted so the same
// handle is never closed twice. The Reg* calls fill handle directly through their out-parameters.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (handle) RegCloseKey(handle);
    }
    HKEY handle = nullptr;
};

// Any hive other than local_machine maps to the current user's root.
HKEY root_of(RegistryHive hive) { return hive == RegistryHive::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
// Every open passes an explicit WOW64 flag, so the same argument reaches the same view from a
// 32-bit or a 64-bit process.
REGSAM wow_of(RegistryView view) { return view == RegistryView::view_64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

bool open_key(Key& key, RegistryHive hive, const std::string& path, RegistryView view) {
    // Only read access is asked for, so a key that exists but refuses KEY_READ looks the same to
    // callers as a missing one.
    return RegOpenKeyExW(root_of(hive), to_wide(path).c_str(), 0, KEY_READ | wow_of(view), &key.handle) ==
           ERROR_SUCCESS;
}

// Sets the first two result fields false and carries the system message; the not-found paths below
// set the second field instead.
RegistryWriteResult failed(LSTATUS status) { return {false, false, system_error_text(static_cast<DWORD>(status))}; }

// Assembles the first bytes entries of data least significant first: bytes 0x10 0x27 0x00 0x00
// with bytes=4 give 0x2710, that is 10000. The caller must make sure data holds at least that many
// bytes.
std::uint64_t little_endian(const std::vector<BYTE>& data, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{data[i]} << (8 * i);
    return value;
}

std::wstring wide_text(const std::vector<BYTE>& data) {
    // An odd trailing byte is dropped by the integer division; memcpy copies into the string
    // without treating the byte buffer as wide characters in place.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::optional<RegistryValue> decode(DWORD type, const std::vector<BYTE>& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // Terminated by convention only; like regedit, stop at the first NUL.
            std::wstring text = wide_text(data);
            // When the data holds no NUL at all, the string's own terminator ends the scan at the
            // full length.
            text.resize(std::wcslen(text.c_str()));
            return RegistryValue(to_utf8(text));
        }
        case REG_MULTI_SZ: {
            std::wstring text = wide_text(data);
            while (!text.empty() && text.back() == L'\0') text.pop_back();  // the terminators
            std::vector<std::string> items;
            // A value made only of terminators decodes to an empty list, not to a list holding one
            // empty string.
            if (text.empty()) return RegistryValue(items);
            std::size_t start = 0;
            for (;;) {
                // Splits at each NUL, and the last piece runs to npos. Two NULs in a row give an
                // empty item: "a\0\0b" yields "a", "", "b".
                const std::size_t end = text.find(L'\0', start);
                items.push_back(to_utf8(std::wstring_view(text).substr(start, end - start)));
                if (end == std::wstring::npos) break;
                start = end + 1;
            }
            return RegistryValue(std::move(items));
        }
        case REG_DWORD:
            // Data too short for the type gives no value, so the code never reads past the buffer.
            if (data.size() < 4) return std::nullopt;
            return RegistryValue(little_endian(data, 4));
        case REG_DWORD_BIG_ENDIAN:
            if (data.size() < 4) return std::nullopt;
            // Big-endian, so data[0] is the most significant byte: 00 00 27 10 gives 10000.
            return RegistryValue(std::uint64_t{(std::uint64_t{data[0]} << 24) | (std::uint64_t{data[1]} << 16) |
                                               (std::uint64_t{data[2]} << 8) | data[3]});
        case REG_QWORD:
            if (data.size() < 8) return std::nullopt;
            return RegistryValue(little_endian(data, 8));
        case REG_BINARY:
            // Only 4- or 8-byte binaries are decoded, and they are read as little-endian numbers;
            // any other length has no decoded form.
            if (data.size() != 8 && data.size() != 4) return std::nullopt;
            return RegistryValue(little_endian(data, data.size()));
        default:
            return std::nullopt;
    }
}

// The type and the bytes exactly as the registry returned them, before decode interprets them.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

std::optional<RawValue> read_raw(RegistryHive hive, const std::string& path, const std::string& name,
                                 RegistryView view) {
    Key key;
    if (!open_key(key, hive, path, view)) return std::nullopt;
    const std::wstring wide_name = to_wide(name);
    RawValue raw;
    DWORD size = 0;
    // This first call passes no buffer; it only reports the type and the number of bytes needed.
    if (RegQueryValueExW(key.handle, wide_name.c_str(), nullptr, &raw.type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The value may grow between the size query and the read.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // size holds the latest size the registry reported, and each ERROR_MORE_DATA pass resizes
        // to it; after eight such passes the read gives up.
        raw.data.resize(size);
        const LSTATUS status = RegQueryValueExW(key.handle, wide_name.c_str(), nullptr, &raw.type,
                                                raw.data.empty() ? nullptr : raw.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // Shrinks the buffer to the bytes actually written, which may be fewer than were
            // reserved.
            raw.data.resize(size);
            return raw;
        }
        if (status != ERROR_MORE_DATA) return std::nullopt;
    }
    return std::nullopt;
}

class WinRegistry final : public Registry {
public:
    std::optional<RegistryValue> value(RegistryHive hive, const std::string& path, const std::string& name,
                                       RegistryView view) const override {
        // A type decode does not handle, or data too short for its type, gives no value.
        const auto raw = read_raw(hive, path, name, view);
        if (!raw) return std::nullopt;
        return decode(raw->type, raw->data);
    }

    std::optional<std::string> text(RegistryHive hive, const std::string& path, const std::string& name,
                                    RegistryView view) const override {
        const auto raw = read_raw(hive, path, name, view);
        if (!raw) return std::nullopt;
        // Only text and integer types are accepted, and the check happens before decoding.
        switch (raw->type) {
            case REG_SZ:
            case REG_EXPAND_SZ:
            case REG_MULTI_SZ:
            case REG_DWORD:
            case REG_DWORD_BIG_ENDIAN:
            case REG_QWORD:
                break;
            default:
                return std::nullopt;  // a 4- or 8-byte REG_BINARY is a number to value(), never a text
        }
        const auto decoded = decode(raw->type, raw->data);
        if (!decoded) return std::nullopt;
        return text_of(*decoded);
    }

    std::vector<std::string> subkey_names(RegistryHive hive, const std::string& path,
                                          RegistryView view) const override {
        std::vector<std::string> names;
        Key key;
        if (!open_key(key, hive, path, view)) return names;
        // Enumeration ends at the first non-success status, whether that is the end of the list or
        // an error; the names gathered so far are still returned.
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];  // the longest key name the registry allows, and its NUL
            // length is counted in characters; on success it comes back without the NUL.
            DWORD length = 256;
            if (RegEnumKeyExW(key.handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            names.push_back(to_utf8(std::wstring_view(name, length)));
        }
        return names;
    }

    bool key_exists(RegistryHive hive, const std::string& path, RegistryView view) const override {
        Key key;
        // A key that exists but cannot be opened for reading reports false.
        return open_key(key, hive, path, view);
    }

    RegistryWriteResult set_default_value(RegistryHive hive, const std::string& path, const std::string& text,
                                          RegistryView view) override {
        Key key;
        // Creates any missing keys along the path, then writes the key's unnamed default value.
        LSTATUS status = RegCreateKeyExW(root_of(hive), to_wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE | wow_of(view), nullptr, &key.handle, nullptr);
        if (status != ERROR_SUCCESS) return failed(status);
        const std::wstring wide = to_wide(text);
        const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));  // with its NUL
        status = RegSetValueExW(key.handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
        if (status != ERROR_SUCCESS) return failed(status);
        return {true, false, {}};
    }

    std::vector<RegistryNamedValue> values(RegistryHive hive, const std::string& path,
                                           RegistryView view) const override {
        std::vector<RegistryNamedValue> values;
        Key key;
        if (!open_key(key, hive, path, view)) return values;
        // max_name is reported without the NUL, hence the +1 when the name buffer is sized.
        DWORD max_name = 0;
        DWORD max_data = 0;
        if (RegQueryInfoKeyW(key.handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name,
                             &max_data, nullptr, nullptr) != ERROR_SUCCESS) {
            return values;
        }
        std::vector<wchar_t> name(max_name + 1);
        std::vector<BYTE> data(max_data);
        for (DWORD index = 0;;) {
            DWORD name_length = static_cast<DWORD>(name.size());
            DWORD size = static_cast<DWORD>(data.size());
            DWORD type = REG_NONE;
            const LSTATUS status = RegEnumValueW(key.handle, index, name.data(), &name_length, nullptr, &type,
                                                 data.empty() ? nullptr : data.data(), &size);
            // Growth stops once names reach 32768 characters or data reaches 64 MiB; past that
            // point, ERROR_MORE_DATA ends the listing like any other error.
            if (status == ERROR_MORE_DATA && name.size() < 32768 && data.size() < (std::size_t{1} << 26)) {
                // A value written since the size query: grow and read the same index again.
                name.resize(std::max<std::size_t>(name.size() * 2, 256));
                // On ERROR_MORE_DATA, size is the byte count needed, so data grows to at least
                // that, and to at least 256 when the key reported no data at first.
                data.resize(std::max<std::size_t>({data.size() * 2, std::size_t{size}, 256}));
                continue;
            }
            if (status != ERROR_SUCCESS) break;
            values.push_back({to_utf8(std::wstring_view(name.data(), name_length)),
                              decode(type, std::vector<BYTE>(data.begin(), data.begin() + size))});
            // index advances only after a successful read, so a retried index is never skipped.
            ++index;
        }
        return values;
    }

    RegistryWriteResult set_string_value(RegistryHive hive, const std::string& path, const std::string& name,
                                         const std::string& text, RegistryView view) override {
        Key key;
        LSTATUS status = RegCreateKeyExW(root_of(hive), to_wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE | wow_of(view), nullptr, &key.handle, nullptr);
        if (status != ERROR_SUCCESS) return failed(status);
        const std::wstring wide = to_wide(text);
        const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
        // Unlike set_default_value, this writes a named value; both methods always store REG_SZ
        // with its terminating NUL.
        status = RegSetValueExW(key.handle, to_wide(name).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
        if (status != ERROR_SUCCESS) return failed(status);
        return {true, false, {}};
    }

    RegistryWriteResult delete_value(RegistryHive hive, const std::string& path, const std::string& name,
                                     RegistryView view) override {
        Key key;
        // The key is opened with KEY_SET_VALUE alone, which is the right that deleting a value
        // needs.
        LSTATUS status = RegOpenKeyExW(root_of(hive), to_wide(path).c_str(), 0, KEY_SET_VALUE | wow_of(view), &key.handle);
        if (status == ERROR_SUCCESS) status = RegDeleteValueW(key.handle, to_wide(name).c_str());
        if (status == ERROR_SUCCESS) return {true, false, {}};
        // A missing key and a missing value both arrive as ERROR_FILE_NOT_FOUND and are reported
        // as absent instead of as a failure.
        if (status == ERROR_FILE_NOT_FOUND) return {false, true, system_error_text(static_cast<DWORD>(status))};
        return failed(status);
    }

    RegistryWriteResult delete_key(RegistryHive hive, const std::string& path, RegistryView view) override {
        // RegDeleteKeyExW removes only a key that has no subkeys; a key with children fails and is
        // reported through failed.
        const LSTATUS status = RegDeleteKeyExW(root_of(hive), to_wide(path).c_str(), wow_of(view), 0);
        if (status == ERROR_SUCCESS) return {true, false, {}};
        if (status == ERROR_FILE_NOT_FOUND) return {false, true, system_error_text(static_cast<DWORD>(status))};
        return failed(status);
    }
};

}  // namespace

// WinRegistry holds no state, so each instance made here works on its own.
std::unique_ptr<Registry> make_win_registry() { return std::make_unique<WinRegistry>(); }

}  // namespace tovrin::platform
