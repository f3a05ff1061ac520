#pragma once
// The support bundle: one .zip with everything the program can tell about this computer, for
// whoever helps the user. The reports come from outside; the program's own files (its log and
// its settings without the e-mail addresses) are added here.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bundle/archive_file.h"
#include "core/ports/clock.h"
#include "core/ports/file_replace.h"

namespace tovrin {

// The reports a bundle holds, each as "<name>.txt" and "<name>.json".
inline constexpr std::array<std::string_view, 6> SUPPORT_BUNDLE_REPORTS = {
    "report", "processes", "startup", "network", "temperatures", "checks"};

// Every name of a bundle in its order: the reports, then tovrin.log and settings.json.
std::vector<std::string> support_bundle_names();

// settings.json of the bundle from the settings file's text (none: there is no file): the
// "emails" list becomes {"count": N}, and any other text holding an '@' is dropped, so no
// address can pass. A file that is not JSON gives one line saying so, never its text.
std::string bundle_settings_text(const std::optional<std::string>& settings_file);

// The addresses the settings file lists under "emails" (none for a broken file).
std::vector<std::string> settings_addresses(const std::optional<std::string>& settings_file);

// The settings file's text, read with a ceiling: none when there is no file, an empty text
// (a broken file) when it cannot be read or is too large.
std::optional<std::string> read_bundle_settings(const std::filesystem::path& config_path);

// The program's own files: tovrin.log beside config_path (read with a ceiling; a line when it
// is missing or too large) and settings.json as bundle_settings_text makes it from settings.
std::vector<ArchiveFile> program_files(const std::filesystem::path& config_path,
                                       const std::optional<std::string>& settings);

// The bundle's files: the reports in their order (one missing gets a line saying so), the
// program's files after them. Every address the settings list is blanked out of all of them.
std::vector<ArchiveFile> support_bundle_files(std::vector<ArchiveFile> reports,
                                              const std::filesystem::path& config_path);

// "tovrin-support-<computer>-YYYYMMDD-HHMMSS.zip": the computer's name keeps ASCII letters,
// digits, '-' and '_' (at most 40), "PC" when nothing is left.
std::string support_bundle_file_name(std::string_view computer, const LocalTime& now);

// Where the bundle goes: the Desktop when there is one, else the home folder, as the
// System page's report is saved.
std::filesystem::path support_bundle_folder(const std::filesystem::path& home, bool desktop_exists);

using ArchiveMaker = std::function<ArchiveResult(const std::vector<ArchiveFile>&)>;

// Zips files with make and writes them to target through a temporary file put in place by
// replace (a plain rename when empty): a failure leaves an earlier target as it was. Returns
// the reason on failure.
std::optional<std::string> write_support_bundle(const std::filesystem::path& target,
                                                const std::vector<ArchiveFile>& files, const ArchiveMaker& make,
                                                const FileReplacer& replace);

}  // namespace tovrin
