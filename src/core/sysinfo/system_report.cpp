/*
 * Builds the plain-text system report from a SystemInfo record and a ReportContext, and turns it
 * into the file's name and bytes. build_system_info_report writes one section after another
 * through the padding helpers, using used_share for memory and disk_used_share for each disk.
 * report_file_name derives a file name from the computer name and the local time.
 * write_report_file hands report_file_bytes' output to write_file_replacing, so callers build the
 * text first and then write it.
 */
#include "core/sysinfo/system_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include "core/app/constants.h"
#include "core/text/catalog.h"
#include "core/text/format.h"
#include "core/monitoring/metric_sampler.h"
#include "core/text/utf8.h"

namespace tovrin {

namespace {

constexpr std::size_t LABEL_WIDTH = 18;

// Pads by code points, not bytes, so accented labels line up: "Mémoire" is 8 bytes but 7
// characters, so it gets 11 spaces to reach 18. A label already wider than width is returned
// unchanged, not cut.
std::string pad_to(std::string_view label, std::size_t width) {
    std::string out(label);
    const std::size_t chars = utf8_to_utf32(label).size();
    if (chars < width) out.append(width - chars, ' ');
    return out;
}

// Gives a two-digit field for dates and times: 5 becomes "05", and 12 stays "12".
std::string two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string padded_line(std::string_view label, std::string_view value) {
    return pad_to(label, LABEL_WIDTH) + ": " + std::string(value);
}

UsedShare used_share(std::uint64_t total, std::uint64_t free) {
    UsedShare s;
    // When free exceeds total, used is 0 instead of a wrapped unsigned value. Example: total 16
    // and free 4 give used 12, ratio 0.75 and percent 75. The percent is truncated, so a ratio of
    // 0.999 shows 99.
    s.used = total > free ? total - free : 0;
    if (total > 0) {
        s.ratio = static_cast<double>(s.used) / static_cast<double>(total);
        if (s.ratio > 1) s.ratio = 1;
        s.percent = static_cast<int>(s.ratio * 100);
    }
    return s;
}

UsedShare disk_used_share(const DiskInfo& disk) {
    // Without a used count from the system, the share is taken of the disk size.
    if (!disk.used) return used_share(disk.size, disk.free_space);
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    UsedShare s;
    s.used = *disk.used;
    // An absurd record is clamped, not wrapped.
    const std::uint64_t known = s.used > MAX - disk.free_space ? MAX : s.used + disk.free_space;
    // With nothing used and nothing free, every field stays 0.
    if (known == 0) return s;
    s.ratio = std::min(1.0, static_cast<double>(s.used) / static_cast<double>(known));
    // Whole numbers, so that a volume a block short of full shows 100 % as df does.
    if (s.used <= MAX / 100) {
        const std::uint64_t hundredfold = s.used * 100;
        // Ceiling division: used 999 and free 1 give 99900 / 1000 = 99 remainder 900, so the
        // percent is 100.
        s.percent = static_cast<int>(hundredfold / known + (hundredfold % known != 0 ? 1 : 0));
    } else {
        // Above MAX / 100 the product would overflow 64 bits, so the ceiling is taken in long
        // double instead.
        s.percent = static_cast<int>(std::ceil(static_cast<long double>(s.used) * 100 / known));
    }
    return s;
}

std::string count_text(int count) { return count > 0 ? std::to_string(count) : "-"; }

std::string build_system_info_report(const SystemInfo& r, Language lang, const ReportContext& c) {
    // p picks the French or the English text according to lang.
    const auto p = [lang](std::string_view fr, std::string_view en) { return std::string(pick(lang, fr, en)); };
    const std::string equals(52, '=');
    const std::string hyphens(52, '-');
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\n"; };

    line(p("Tovrin - Rapport d’informations système", "Tovrin - System information report"));
    line(equals);
    const LocalTime& t = c.now;
    line(padded_line(p("Date d’export", "Export date"), two(t.day) + "/" + two(t.month) + "/" + std::to_string(t.year) +
                                                           " " + two(t.hour) + ":" + two(t.minute) + ":" +
                                                           two(t.second)));
    // Labels that read the same in both languages are written already padded to 18 columns.
    line("Application       : " + std::string(APP_NAME) + " v" + std::string(APP_VERSION));
    line("");
    line(p("SYSTÈME", "SYSTEM"));
    line(hyphens);
    line(padded_line(p("Ordinateur", "Computer"), or_dash(r.computer)));
    line(padded_line(p("Utilisateur", "User"), or_dash(r.user)));
    // Host only decides which labels name the two fields; the values come from the same record
    // fields either way.
    if (c.host == Host::windows) {
        line("Windows           : " + or_dash(r.windows));
        line("Build Windows     : " + or_dash(r.build));
    } else {
        // The System page's words: the distribution, then the kernel release.
        line(padded_line(p("Système", "System"), or_dash(r.windows)));
        line(padded_line(p("Noyau", "Kernel"), or_dash(r.build)));
    }
    line("Architecture      : " + or_dash(c.architecture));
    line(padded_line(p("Durée activité", "Approx. uptime"), format_uptime_ms(c.uptime_ms)));
    line("");
    line(p("MATÉRIEL", "HARDWARE"));
    line(hyphens);
    line("Machine           : " + or_dash(r.manufacturer) + " " + or_dash(r.model));
    line(padded_line(p("Carte mère", "Motherboard"), or_dash(r.board_manufacturer) + " " + or_dash(r.board_product)));
    line("BIOS              : " + or_dash(r.bios));
    line("CPU               : " + or_dash(r.cpu));
    line(padded_line(p("Cœurs / Threads", "Cores / Threads"), count_text(r.cpu_cores) + " / " + count_text(r.cpu_threads)));
    // Used RAM is total minus free, so the percent shown is used_share's truncated figure.
    const UsedShare ram = used_share(r.ram_bytes, r.ram_free_bytes);
    line(padded_line(p("RAM totale", "Total RAM"), format_bytes(r.ram_bytes)));
    line(padded_line(p("RAM utilisée", "Used RAM"),
                     format_bytes(ram.used) + " (" + std::to_string(ram.percent) + "%)"));
    line(padded_line(p("RAM libre", "Free RAM"), format_bytes(r.ram_free_bytes)));
    line("");
    line(p("CARTE(S) GRAPHIQUE(S)", "GRAPHICS CARD(S)"));
    line(hyphens);
    line(padded_line(p("Nombre de GPU", "GPU count"), std::to_string(r.gpu.size())));
    for (std::size_t i = 0; i < r.gpu.size(); ++i) {
        // Adapters are numbered from 1 in record order.
        const std::string n = std::to_string(i + 1);
        line("GPU " + n + std::string(12, ' ') + ": " + or_dash(r.gpu[i].name));
        line(p("Mémoire", "Memory") + " GPU " + n + "    : " + format_bytes(r.gpu[i].adapter_ram));
    }
    line("");
    line(p("STOCKAGE", "STORAGE"));
    line(hyphens);
    line(padded_line(p("Nombre de disques", "Disk count"), std::to_string(r.disks.size())));
    for (std::size_t i = 0; i < r.disks.size(); ++i) {
        const DiskInfo& d = r.disks[i];
        // The used figure and percent come from disk_used_share, the same function the System
        // page's disk tiles use, so both show the same numbers.
        const UsedShare used = disk_used_share(d);
        // An empty volume name falls back to the word for disk, for example "C: Disque".
        line(p("Disque", "Disk") + " " + std::to_string(i + 1) + std::string(10, ' ') + ": " + d.device_id + " " +
             (d.volume_name.empty() ? p("Disque", "Disk") : d.volume_name));
        line("  Total           : " + format_bytes(d.size));
        // Two spaces of indent, a 15-character label and " : " put the colon in the same column as
        // the 18-wide lines above.
        line("  " + pad_to(p("Utilisé", "Used"), 15) + " : " + format_bytes(used.used) + " (" +
             std::to_string(used.percent) + "%)");
        line("  " + pad_to(p("Libre", "Free"), 15) + " : " + format_bytes(d.free_space));
    }
    line("");
    line(p("CHEMINS", "PATHS"));
    line(hyphens);
    line(padded_line(p("Dossier appli", "Application folder"), c.base_dir));
    line(padded_line(p("Fichier config", "Configuration file"), c.config_path));
    // tovrin:: is needed because the local t, the LocalTime reference, hides the catalog function.
    // This label comes from the catalog rather than from p.
    line(padded_line(tovrin::t(lang, "system_report_log_file"), c.log_path));
    return out;
}

std::string report_file_name(std::string_view computer, const LocalTime& now) {
    std::string kept;
    // An empty computer name becomes "PC"; each code point is then either kept or dropped.
    for (char32_t ch : utf8_to_utf32(computer.empty() ? std::string_view("PC") : computer)) {
        const bool ascii_ok = (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') ||
                              ch == U'-' || ch == U'_';
        // Letters beyond ASCII count as letters (é, ß, Cyrillic...): everything from U+00C0
        // except the two signs of Latin-1 that sit among them.
        const bool other_letter = ch >= 0xC0 && ch != 0xD7 && ch != 0xF7 && ch != 0xFFFD;
        // U+FFFD, the replacement character, is dropped as well. Example: "Bürö PC_2" keeps "Bürö"
        // and "PC_2" and drops the space, giving "BüröPC_2". A name with no kept character leaves
        // this part empty.
        if (ascii_ok || other_letter) kept += utf8_of(ch);
    }
    return "Infos_Systeme_" + kept + "_" + std::to_string(now.year) + two(now.month) + two(now.day) + "_" +
           two(now.hour) + two(now.minute) + ".txt";
}

std::string report_file_bytes(std::string_view text) {
    std::string out = "\xEF\xBB\xBF";
    // The reserve allows one added CR per 16 bytes on average, plus the three leading bytes; more
    // line feeds than that only cost a regrowth.
    out.reserve(text.size() + text.size() / 16 + 3);
    for (char ch : text) {
        // Each LF gets a CR before it, so "a\nb" becomes "a\r\nb".
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

std::optional<std::string> write_report_file(const std::filesystem::path& target, std::string_view text,
                                             const FileReplacer& replace) {
    // The text is converted to file bytes in memory first, so write_file_replacing receives the
    // whole content at once.
    return write_file_replacing(target, report_file_bytes(text), replace);
}

}  // namespace tovrin
