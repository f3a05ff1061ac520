/*
 * Builds the support bundle's files and writes the archive. Given reports are taken by their
 * expected names, and the program's log and a scrubbed copy of its settings are added. Each
 * address listed in the settings' "emails" is then replaced in every file's contents. Finally an
 * ArchiveMaker zips the files and write_file_replacing puts the result in place. The settings text
 * is read once and feeds both the scrubbed copy and the address list. Addresses go two ways:
 * inside the settings JSON by any '@', and elsewhere by exact match with the listed addresses.
 */
#include "core/bundle/support_bundle.h"

#include <cstddef>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app/bounded_file.h"
#include "core/app/log_file.h"
#include "core/text/outside_json.h"

namespace tovrin {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Far above any settings file the program writes.
constexpr std::size_t MAX_SETTINGS_BYTES = 4 * 1024 * 1024;
// The log rotates at MAX_LOG_FILE_BYTES; a line may take it slightly past.
constexpr std::size_t MAX_LOG_BYTES = MAX_LOG_FILE_BYTES + 64 * 1024;

// Put in place of an address, both in settings values and by exact match in every file.
constexpr std::string_view REMOVED = "(address removed)";

bool holds_at(std::string_view text) { return text.find('@') != std::string_view::npos; }

// Blanks every text holding an '@' and drops members whose name holds one; walked without
// recursion (the parse already bounded the depth, the walk need not rely on it).
void drop_addresses(Json& root) {
    // A stack of pointers into root. They stay valid because an object's doomed keys are erased
    // before its children are pushed, and strings are only overwritten in place.
    std::vector<Json*> pending{&root};
    while (!pending.empty()) {
        Json* value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            // Example: "a@b" becomes "(address removed)"; a string without '@' is kept.
            if (holds_at(value->get_ref<const std::string&>())) *value = std::string(REMOVED);
        } else if (value->is_object()) {
            // Keys are collected first so the erase does not run inside the iteration over the
            // same object.
            std::vector<std::string> doomed;
            for (auto it = value->begin(); it != value->end(); ++it)
                if (holds_at(it.key())) doomed.push_back(it.key());
            for (const auto& key : doomed) value->erase(key);
            for (auto& member : *value) pending.push_back(&member);
        } else if (value->is_array()) {
            for (auto& item : *value) pending.push_back(&item);
        }
    }
}

Json parsed_settings(const std::optional<std::string>& file) {
    // No file gives the discarded value, which bundle_settings_text treats as unreadable.
    if (!file) return Json(Json::value_t::discarded);
    return parse_outside_json<Json>(*file);
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    // An empty pattern would match at every position, so nothing is done.
    if (what.empty()) return;
    // The search resumes after the inserted text, so a replacement is never searched again.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::vector<std::string> support_bundle_names() {
    std::vector<std::string> names;
    // Same order as support_bundle_files: .txt then .json for each report, then the program's two
    // files.
    for (const auto report : SUPPORT_BUNDLE_REPORTS) {
        names.push_back(std::string(report) + ".txt");
        names.push_back(std::string(report) + ".json");
    }
    names.push_back("tovrin.log");
    names.push_back("settings.json");
    return names;
}

std::string bundle_settings_text(const std::optional<std::string>& settings_file) {
    // An unreadable file arrives as an empty text, not as nothing, so it gets the second line.
    if (!settings_file) return "No settings file: the program runs on its defaults.\n";
    Json data = parsed_settings(settings_file);
    if (data.is_discarded() || !data.is_object())
        return "The settings file could not be read (not a JSON object); its text is left out.\n";
    // The list becomes its size before the walk; a non-array value counts 0. Example: three
    // addresses give {"count": 3}.
    if (const auto it = data.find("emails"); it != data.end()) {
        const std::size_t count = it->is_array() ? it->size() : 0;
        *it = Json{{"count", count}};
    }
    // Runs after the count, whose number holds no text; any other key or string with an '@' goes.
    drop_addresses(data);
    return data.dump(2) + "\n";
}

std::vector<std::string> settings_addresses(const std::optional<std::string>& settings_file) {
    const Json data = parsed_settings(settings_file);
    std::vector<std::string> found;
    if (!data.is_object()) return found;
    const auto it = data.find("emails");
    if (it == data.end() || !it->is_array()) return found;
    // Non-strings and empty strings are skipped.
    for (const auto& item : *it)
        if (item.is_string() && !item.get_ref<const std::string&>().empty())
            found.push_back(item.get<std::string>());
    return found;
}

std::optional<std::string> read_bundle_settings(const fs::path& config_path) {
    std::error_code ec;
    // A failed existence check counts as no file.
    if (!fs::exists(config_path, ec)) return std::nullopt;
    // Unreadable or too large: treated like a broken file, never copied.
    return read_file_bounded(config_path, MAX_SETTINGS_BYTES).value_or(std::string());
}

std::vector<ArchiveFile> program_files(const fs::path& config_path, const std::optional<std::string>& settings) {
    std::vector<ArchiveFile> files;
    const fs::path log = log_file_path(config_path);
    std::error_code ec;
    std::string log_text;
    if (!fs::exists(log, ec))
        log_text = "No log file yet.\n";
    else if (auto text = read_file_bounded(log, MAX_LOG_BYTES))
        log_text = std::move(*text);
    else
        log_text = "The log file could not be read or is larger than expected; it is left out.\n";
    files.push_back({"tovrin.log", std::move(log_text)});
    files.push_back({"settings.json", bundle_settings_text(settings)});
    return files;
}

std::vector<ArchiveFile> support_bundle_files(std::vector<ArchiveFile> reports, const fs::path& config_path) {
    std::vector<ArchiveFile> files;
    // Reports are placed in the fixed order whatever order they came in. Given files with other
    // names are dropped, and a name given twice uses only its first.
    for (const auto report : SUPPORT_BUNDLE_REPORTS) {
        for (const char* ext : {".txt", ".json"}) {
            const std::string name = std::string(report) + ext;
            ArchiveFile file{name, {}};
            bool found = false;
            for (auto& given : reports)
                if (given.name == name) {
                    // Moved out, which is why reports is taken by value.
                    file.contents = std::move(given.contents);
                    found = true;
                    break;
                }
            if (!found) file.contents = "Not gathered: the program gave nothing for " + name + ".\n";
            files.push_back(std::move(file));
        }
    }
    // Read once, so settings.json and the address list come from the same text.
    const std::optional<std::string> settings = read_bundle_settings(config_path);
    for (auto& own : program_files(config_path, settings)) files.push_back(std::move(own));

    // The settings' addresses may turn up in the log or a report too.
    const auto addresses = settings_addresses(settings);
    // Covers every file, settings.json and the log included; each listed address is replaced
    // wherever it occurs.
    for (auto& file : files)
        for (const auto& address : addresses) replace_all(file.contents, address, REMOVED);
    return files;
}

std::string support_bundle_file_name(std::string_view computer, const LocalTime& now) {
    std::string kept;
    for (const char ch : computer) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                        ch == '_';
        // Other characters are dropped, not replaced, and characters past 40 kept are ignored.
        // Example: "Office PC #2" gives "OfficePC2".
        if (ok && kept.size() < 40) kept += ch;
    }
    if (kept.empty()) kept = "PC";
    // Pads to two digits: 7 gives "07"; the year is written as it is.
    const auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    return "tovrin-support-" + kept + "-" + std::to_string(now.year) + two(now.month) + two(now.day) + "-" +
           two(now.hour) + two(now.minute) + two(now.second) + ".zip";
}

fs::path support_bundle_folder(const fs::path& home, bool desktop_exists) {
    return desktop_exists ? home / "Desktop" : home;
}

std::optional<std::string> write_support_bundle(const fs::path& target, const std::vector<ArchiveFile>& files,
                                                const ArchiveMaker& make, const FileReplacer& replace) {
    // A missing maker is reported as a reason, like any other failure.
    if (!make) return std::string("no archive maker");
    const ArchiveResult archive = make(files);
    // A failed archive returns before the target is touched.
    if (!archive.ok()) return archive.error;
    return write_file_replacing(target, archive.bytes, replace);
}

}  // namespace tovrin
