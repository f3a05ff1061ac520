#pragma once
// Process rows: what one sample says about each listed process, how it is classified by
// vendor and how it reads in the table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/language.h"
#include "core/ports/process_source.h"

namespace tovrin {

struct ProcessRow {
    std::string icon;   // vendor badge
    std::string name;   // image name as listed
    // Share of the whole machine's processor time between two samples of this process; none
    // until a whole interval is measured ("-").
    std::optional<double> cpu;
    double ram_bytes = 0.0;
    double gpu = 0.0;   // never measured
    long long pid = 0;
    std::string publisher;  // the vendor, or "-" for "App"
    std::string state;      // "Actif" / "Active", "Suspendu" / "Suspended"
    std::string path;       // empty at sampling time
    std::string vendor;
    long long threads = 0;  // 0 at sampling time
    std::uint64_t start_mark = 0;  // as listed: tells apart the processes that held one PID
};

// Image names, lower-cased, that are never stopped nor suspended.
inline constexpr std::array<std::string_view, 10> PROTECTED_PROCESSES = {
    "system",      "registry",     "smss.exe",     "csrss.exe",    "lsass.exe",
    "svchost.exe", "wininit.exe",  "services.exe", "winlogon.exe", "fontdrvhost.exe",
};
bool is_protected_process_name(std::string_view image_name);

inline constexpr int PROCESS_REFRESH_MS = 10000;
// The table shows at most this many rows.
inline constexpr std::size_t PROCESS_TABLE_LIMIT = 500;

// The decimal digits of text, in order, read as one integer (0 when there are none).
long long memory_to_kb(std::string_view text);

// "Windows", "NVIDIA", "AMD", "Intel", "Mozilla", "Google" or "App".
std::string detect_process_vendor(std::string_view name, std::string_view publisher, std::string_view path);

// "WIN", "NV", "AMD", "INT", "MOZ", "GOO", "MS"; "APP" for any other vendor.
std::string process_badge(std::string_view vendor);

// A row of a listed process, classified from its image name alone.
ProcessRow make_process_row(const ProcessEntry& entry, Language lang);

// The CPU figure as the table shows it: one decimal, "-" when not measured yet.
std::string process_cpu_text(const ProcessRow& row);

// The tooltip of the CPU column's heading: what the figure is a share of.
std::string process_cpu_heading_tooltip(Language lang);

// The eight texts of a row in column order: badge, name, CPU, RAM, GPU, PID, publisher, state.
std::array<std::string, 8> process_table_values(const ProcessRow& row);

}  // namespace tovrin
