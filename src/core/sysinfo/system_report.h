#pragma once
// The plain-text system report and its file: what the export writes, line for line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/ports/clock.h"
#include "core/ports/file_replace.h"
#include "core/sysinfo/system_info.h"

namespace tovrin {

// What the report shows besides the record.
struct ReportContext {
    Host host = Host::windows;  // names the system lines: Windows and its build, or the kernel
    LocalTime now;
    std::string architecture;     // PROCESSOR_ARCHITECTURE; empty shows "-"
    std::uint64_t uptime_ms = 0;  // since the system started
    std::string base_dir;
    std::string config_path;
    std::string log_path;
};

// label filled with spaces to 18 characters (code points), then ": " and value.
std::string padded_line(std::string_view label, std::string_view value);

// Used bytes and whole used percent of a total with its free part (0 % for no total).
struct UsedShare {
    std::uint64_t used = 0;
    int percent = 0;
    double ratio = 0;  // 0..1
};
UsedShare used_share(std::uint64_t total, std::uint64_t free);

// A disk's share: with the system's used count, used / (used + free) rounded up to a whole
// percent as df does; without it, used_share(size, free_space).
UsedShare disk_used_share(const DiskInfo& disk);

// "-" for an unknown (0) count.
std::string count_text(int count);

// The report in lang, lines joined by "\n", ending with one.
std::string build_system_info_report(const SystemInfo& record, Language lang, const ReportContext& context);

// "Infos_Systeme_<computer>_<YYYYmmdd_HHMM>.txt"; computer keeps letters, digits, - and _,
// "PC" when empty.
std::string report_file_name(std::string_view computer, const LocalTime& now);

// The file's bytes: a UTF-8 byte-order mark, every line feed written as CR LF.
std::string report_file_bytes(std::string_view text);

// Writes the report through a temporary file in the same folder, put in place by replace
// (a plain rename when empty): a failed write leaves the target as it was. Returns the
// system's reason on failure.
std::optional<std::string> write_report_file(const std::filesystem::path& target, std::string_view text,
                                             const FileReplacer& replace);

}  // namespace tovrin
