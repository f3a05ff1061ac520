/*
 * Turns each listed process into a table row and supplies the helpers around it: the
 * protected-name test, the reading of a memory field, the vendor guess with its badge, and the
 * eight column texts. make_process_row calls detect_process_vendor and then process_badge on its
 * result, so the vendor spellings of the two must stay in step. The CPU share stays unset here,
 * which the table shows as "-".
 */
#include "core/processes/process_rows.h"

#include <limits>

#include "core/text/catalog.h"
#include "core/text/format.h"
#include "core/text/strings.h"

namespace tovrin {

bool is_protected_process_name(std::string_view image_name) {
    // Lower-casing first makes the test case-insensitive: "LSASS.EXE" matches "lsass.exe". The
    // list entries must therefore be written in lower case.
    const std::string lower = to_lower_ascii(image_name);
    for (auto name : PROTECTED_PROCESSES)
        if (lower == name) return true;
    return false;
}

long long memory_to_kb(std::string_view text) {
    long long value = 0;
    // Every non-digit is skipped, so separators and unit suffixes drop out: "12 345 K" reads as
    // 12345. Text without digits gives 0.
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        // A field no system prints: keep the largest value rather than wrap around.
        if (value > (std::numeric_limits<long long>::max() - 9) / 10) return std::numeric_limits<long long>::max();
        // This line is reached only while value ≤ (max − 9) / 10, so value × 10 + 9 still fits.
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string detect_process_vendor(std::string_view name, std::string_view publisher, std::string_view path) {
    std::string text = to_lower_ascii(name);
    text += ' ';
    text += to_lower_ascii(publisher);
    text += ' ';
    text += to_lower_ascii(path);
    auto has = [&](std::string_view s) { return text.find(s) != std::string::npos; };
    if (has("microsoft") || has("\\windows\\")) return "Windows";
    if (has("nvidia")) return "NVIDIA";
    if (has("advanced micro devices") || has("amd") || has("radeon")) return "AMD";
    if (has("intel")) return "Intel";
    if (has("mozilla")) return "Mozilla";
    if (has("google")) return "Google";
    return "App";
}

std::string process_badge(std::string_view vendor) {
    if (vendor == "Windows") return "WIN";
    if (vendor == "Microsoft") return "MS";
    if (vendor == "NVIDIA") return "NV";
    if (vendor == "AMD") return "AMD";
    if (vendor == "Intel") return "INT";
    if (vendor == "Mozilla") return "MOZ";
    if (vendor == "Google") return "GOO";
    return "APP";
}

ProcessRow make_process_row(const ProcessEntry& entry, Language lang) {
    ProcessRow row;
    row.name = entry.name;
    row.pid = entry.pid;
    row.ram_bytes = entry.ram_bytes;
    // Only the image name is known at listing time, so the vendor comes from the name alone and
    // publisher and path are passed empty.
    row.vendor = detect_process_vendor(entry.name, "", "");
    row.icon = process_badge(row.vendor);
    row.publisher = row.vendor == "App" ? "-" : row.vendor;
    row.state = t(lang, "active");
    row.start_mark = entry.start_mark;
    return row;
}

std::string process_cpu_text(const ProcessRow& row) { return row.cpu ? format_fixed(*row.cpu, 1) : "-"; }

std::string process_cpu_heading_tooltip(Language lang) {
    return pick(lang,
                "Part de toute la machine (tous les cœurs logiques) : temps processeur du processus entre "
                "deux relevés, divisé par leur intervalle et le nombre de cœurs. « - » : pas encore "
                "d'intervalle mesuré.",
                "Share of the whole machine (every logical core): the process's processor time between two "
                "samples, divided by their interval and the number of cores. \"-\": no interval measured yet.");
}

// This order fixes the table's column order, and it must match the headings and the column keys
// that process_view sorts by.
std::array<std::string, 8> process_table_values(const ProcessRow& row) {
    return {row.icon,
            row.name,
            process_cpu_text(row),
            format_bytes(row.ram_bytes),
            format_fixed(row.gpu, 1),
            std::to_string(row.pid),
            row.publisher,
            row.state};
}

}  // namespace tovrin
