#include "core/tools/pdf_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <system_error>

#include "core/text/strings.h"

namespace tovrin::extra_tools {

namespace {

constexpr std::int64_t NUMBER_CAP = 1'000'000'000;  // far past any page count

// A decimal page number, "+" allowed; huge values saturate, which changes nothing once
// clipped to the page count.
std::optional<std::int64_t> read_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min<std::int64_t>(NUMBER_CAP, value * 10 + (c - '0'));
    }
    return value;
}

[[noreturn]] void reject(std::string_view message) { throw PageSelectionError(std::string(message)); }

}  // namespace

const PdfOperationTexts& pdf_operation_texts(PdfOperation operation) {
    static const PdfOperationTexts merge{"Fusionner", BLUE, "Assembler plusieurs documents dans l’ordre affiché.",
                                         "PDF_fusionne.pdf", "Fusionner des PDF", "Fusion impossible.", "", ""};
    static const PdfOperationTexts extract{"Extraire des pages", GREEN,
                                           "Créer un nouveau PDF avec les pages choisies.",
                                           "PDF_pages_extraites.pdf", "Extraire des pages", "",
                                           "Extraire des pages", "Pages (ex. 1-3,5,8) :"};
    static const PdfOperationTexts remove{"Supprimer des pages", RED, "Créer une copie sans les pages indiquées.",
                                          "PDF_pages_supprimees.pdf", "Supprimer des pages", "",
                                          "Supprimer des pages", "Pages à supprimer (ex. 2,4-6) :"};
    static const PdfOperationTexts compress{"Compresser", ORANGE,
                                            "Optimiser les flux du PDF sans toucher à l’original.",
                                            "PDF_compresse.pdf", "Compresser un PDF", "Compression impossible.",
                                            "", ""};
    switch (operation) {
        case PdfOperation::merge: return merge;
        case PdfOperation::extract: return extract;
        case PdfOperation::delete_pages: return remove;
        case PdfOperation::compress: return compress;
    }
    return merge;
}

std::vector<int> _parse_pages(std::string_view text, int total) {
    std::string compact;
    for (const char c : text)
        if (c != ' ') compact += c;
    std::set<int> pages;
    std::string_view rest = compact;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (!piece.empty()) {
            if (const std::size_t dash = piece.find('-'); dash != std::string_view::npos) {
                const auto start = read_number(piece.substr(0, dash));
                const auto end = read_number(piece.substr(dash + 1));
                if (!start || !end) reject(PDF_BAD_FORMAT);
                const std::int64_t first = std::max<std::int64_t>(1, *start);
                const std::int64_t last = std::min<std::int64_t>(total, *end);
                if (first > last) reject(PDF_BAD_FORMAT);
                for (std::int64_t page = first; page <= last; ++page) pages.insert(static_cast<int>(page - 1));
            } else {
                const auto page = read_number(piece);
                if (!page) reject(PDF_BAD_FORMAT);
                if (*page >= 1 && *page <= total) pages.insert(static_cast<int>(*page - 1));
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (pages.empty()) reject(PDF_NO_VALID_PAGE);
    return {pages.begin(), pages.end()};
}

std::vector<int> _pages_to_delete(std::string_view text, int total) {
    std::vector<int> pages = _parse_pages(text, total);
    if (static_cast<int>(pages.size()) >= total) reject(PDF_KEEP_ONE_PAGE);
    return pages;
}

std::vector<std::filesystem::path> PdfDocumentList::add(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> added;
    for (const auto& path : paths) {
        if (std::find(paths_.begin(), paths_.end(), path) != paths_.end()) continue;
        paths_.push_back(path);
        added.push_back(path);
    }
    return added;
}

void PdfDocumentList::remove(std::vector<int> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // From the last so the earlier positions stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(paths_.size())) paths_.erase(paths_.begin() + *it);
}

std::optional<std::filesystem::path> PdfDocumentList::first() const {
    if (paths_.empty()) return std::nullopt;
    return paths_.front();
}

std::string pdf_count_status(std::size_t count) { return std::to_string(count) + " document(s) sélectionné(s)."; }

std::string pdf_display_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string pdf_created_status(const std::filesystem::path& destination, bool repaired) {
    std::string text = "Fichier créé : " + pdf_display_path(destination);
    if (repaired) text += " — " + std::string(PDF_REPAIRED_NOTE);
    return text;
}

std::string pdf_error_text(std::string_view lead, std::string_view detail) {
    if (lead.empty()) return std::string(detail);
    return std::string(lead) + "\n\n" + std::string(detail);
}

namespace {

constexpr std::size_t TEMP_DIGITS = 6;  // the random part's width at most
constexpr auto STALE_TEMP_AGE = std::chrono::minutes(1);

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return same && !ec;
}

}  // namespace

bool is_pdf_temp_name(std::string_view name) {
    constexpr std::string_view TAIL = ".tmp";
    if (!name.ends_with(TAIL)) return false;
    name.remove_suffix(TAIL.size());
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view digits = name.substr(dot + 1);
    if (digits.empty() || digits.size() > TEMP_DIGITS) return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    const std::string base = to_lower_ascii(name.substr(0, dot));
    return base.size() > 4 && base.ends_with(".pdf");
}

void remove_stale_pdf_temp_files(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return;
    const auto now = fs::file_time_type::clock::now();
    for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
        if (ec) return;
        const std::u8string name = it->path().filename().u8string();
        if (!is_pdf_temp_name(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()))) continue;
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        const auto written = it->last_write_time(ec);
        if (ec || now - written < STALE_TEMP_AGE) continue;
        fs::remove(it->path(), ec);
    }
}

std::optional<std::string> save_pdf_output(std::shared_ptr<PdfOutput> output, const std::filesystem::path& target,
                                           const std::vector<std::filesystem::path>& sources,
                                           const FileReplacer& replace, bool* repaired) {
    namespace fs = std::filesystem;
    for (const auto& source : sources)
        if (same_file(source, target)) return std::string(PDF_TARGET_IS_SOURCE);
    std::error_code ec;
    if (fs::is_directory(target, ec)) return std::string("the chosen path is a folder");
    // A save killed midway leaves its temporary file; the next save into the folder sweeps it.
    remove_stale_pdf_temp_files(target.parent_path());
    std::random_device random;
    fs::path temp = target;
    std::string suffix = ".";  // built in steps: GCC 12 warns falsely on "." + to_string
    suffix += std::to_string(random() % 1000000);
    suffix += ".tmp";
    temp += suffix;
    try {
        output->write(temp);
    } catch (const std::exception& error) {
        output.reset();
        fs::remove(temp, ec);
        return std::string(error.what());
    }
    if (repaired) *repaired = output->repaired();
    output.reset();  // the sources are closed before anything takes the target's place
    const std::optional<std::string> failed = replace ? replace(temp, target) : rename_replace_file(temp, target);
    if (failed) fs::remove(temp, ec);
    return failed;
}

}  // namespace tovrin::extra_tools
