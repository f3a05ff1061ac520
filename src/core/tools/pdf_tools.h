#pragma once
// The PDF tools window's rules: the page syntax, the document list, the operations' texts and
// the safe save. The library is behind core/ports/pdf_engine.h; the widgets are in gui/tools.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/file_replace.h"
#include "core/ports/pdf_engine.h"
#include "core/tools/tool_kit.h"

namespace tovrin::extra_tools {

inline constexpr std::string_view PDF_TITLE = "Outils PDF";
inline constexpr std::string_view PDF_SUBTITLE =
    "Quatre opérations essentielles, présentées selon les proportions du nombre d’or.";
inline constexpr int PDF_WINDOW_WIDTH = 980;
inline constexpr std::string_view PDF_START_STATUS = "Ajoutez un ou plusieurs fichiers PDF.";
inline constexpr std::string_view PDF_SOURCES_HEADING = "DOCUMENTS SÉLECTIONNÉS";
inline constexpr std::string_view PDF_ACTIONS_HEADING = "ACTIONS PDF";
inline constexpr std::string_view PDF_ACTIONS_NOTE =
    "Choisissez une opération. Le document d’origine n’est jamais modifié.";
inline constexpr std::string_view PDF_ADD = "Ajouter des PDF";
inline constexpr std::string_view PDF_REMOVE = "Retirer";
inline constexpr std::string_view PDF_OPEN_TYPE = "Documents PDF";
inline constexpr std::string_view PDF_SAVE_TYPE = "Document PDF";
inline constexpr std::string_view PDF_PATTERN = "*.pdf";
// Shown instead of the tools when the build has no PDF library.
inline constexpr std::string_view PDF_NO_ENGINE =
    "Le moteur PDF n'est pas présent dans cette compilation : les outils PDF demandent la "
    "bibliothèque qpdf.";

enum class PdfOperation { merge, extract, delete_pages, compress };

struct PdfOperationTexts {
    std::string_view button;
    std::string_view color;
    std::string_view description;
    std::string_view suggested_name;
    std::string_view error_title;   // the error box's title
    std::string_view error_lead;    // before a blank line and the error text; empty: the text alone
    std::string_view prompt_title;  // the page question; empty: none
    std::string_view prompt;
};
const PdfOperationTexts& pdf_operation_texts(PdfOperation operation);
// The four in the order of the actions panel.
inline constexpr PdfOperation PDF_OPERATIONS[] = {PdfOperation::merge, PdfOperation::extract,
                                                  PdfOperation::delete_pages, PdfOperation::compress};

inline constexpr std::string_view PDF_MERGE_INFO_TITLE = "Fusionner des PDF";
inline constexpr std::string_view PDF_MERGE_NEEDS_TWO = "Ajoutez au moins deux documents PDF.";
inline constexpr std::string_view PDF_BAD_FORMAT = "Format de pages invalide. Exemple attendu : 1-3,5,8.";
inline constexpr std::string_view PDF_NO_VALID_PAGE = "Aucune page valide n’a été indiquée.";
inline constexpr std::string_view PDF_KEEP_ONE_PAGE = "Le document final doit conserver au moins une page.";
inline constexpr std::string_view PDF_SAVE_ERROR_TITLE = "Outils PDF";
inline constexpr std::string_view PDF_SAVE_ERROR = "Impossible de créer le document.";
inline constexpr std::string_view PDF_SAVE_INTERRUPTED = "Création du document interrompue.";
inline constexpr std::string_view PDF_TARGET_IS_SOURCE =
    "Le fichier choisi est l’un des documents d’origine, qui ne sont jamais modifiés.";

// A page text that cannot be used; what() is the message shown.
class PageSelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 0-based indexes named by text ("1-3,5,8": 1-based pages and ranges, blanks ignored),
// ascending without repeats; ranges are clipped to 1..total, single pages outside it ignored.
// Throws PageSelectionError with PDF_BAD_FORMAT or PDF_NO_VALID_PAGE.
std::vector<int> _parse_pages(std::string_view text, int total);
// _parse_pages, refusing a selection that would leave no page (PDF_KEEP_ONE_PAGE).
std::vector<int> _pages_to_delete(std::string_view text, int total);

// The ordered document list: a path is there at most once (exact comparison).
class PdfDocumentList {
public:
    // Appends each new path; returns those appended.
    std::vector<std::filesystem::path> add(const std::vector<std::filesystem::path>& paths);
    // Removes the entries at the given positions (any order, out of range ignored).
    void remove(std::vector<int> positions);
    const std::vector<std::filesystem::path>& paths() const { return paths_; }
    // What extract, delete and compress work on; none when empty.
    std::optional<std::filesystem::path> first() const;

private:
    std::vector<std::filesystem::path> paths_;
};

// "{n} document(s) sélectionné(s)."
std::string pdf_count_status(std::size_t count);
inline constexpr std::string_view PDF_REPAIRED_NOTE =
    "un document d’origine était endommagé et a été réparé : vérifiez les pages.";

// "Fichier créé : {destination}", and PDF_REPAIRED_NOTE after a dash when a source was repaired.
std::string pdf_created_status(const std::filesystem::path& destination, bool repaired = false);
// lead, a blank line, detail; detail alone when lead is empty.
std::string pdf_error_text(std::string_view lead, std::string_view detail);
// How a path is shown: UTF-8.
std::string pdf_display_path(const std::filesystem::path& path);

// Writes output to a temporary file beside target, drops output (closing its sources, when
// the caller handed over the only reference) and
// puts the file in target's place with replace (empty: a plain rename). A target that is one
// of the sources is refused and nothing is written. On any failure target is as it was, no
// temporary file is left, and the reason comes back; nullopt on success. repaired, when given,
// tells whether the library had to repair a source. Temporary files that an interrupted save
// left in target's folder, older than a minute, are removed first.
std::optional<std::string> save_pdf_output(std::shared_ptr<PdfOutput> output, const std::filesystem::path& target,
                                           const std::vector<std::filesystem::path>& sources,
                                           const FileReplacer& replace, bool* repaired = nullptr);

// Whether name is one that save_pdf_output gives its temporary files: "<name>.pdf.<digits>.tmp".
bool is_pdf_temp_name(std::string_view name);
// Removes, in folder, the temporary files of earlier saves last written over a minute ago
// (younger ones may belong to a save still running); never through a link.
void remove_stale_pdf_temp_files(const std::filesystem::path& folder);

}  // namespace tovrin::extra_tools
