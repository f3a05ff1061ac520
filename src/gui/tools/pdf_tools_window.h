#pragma once
// The PDF tools window: merge, extract pages, delete pages and compress, each writing a new
// file; the work runs on a worker thread while the window's buttons wait.
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/pdf_engine.h"
#include "core/tools/pdf_tools.h"
#include "gui/app/page_context.h"

class QLabel;
class QListWidget;

namespace tovrin::gui {

class ToolButton;

inline constexpr const char* PDF_TOOLS_KIND = "__pdf_tools__";

// Builds and shows the window over the main window, or brings the open one to the front.
// Returns it.
QWidget* open_pdf_tools(const PageContext& ctx);

// The window's panel.
class PdfToolsPanel : public QWidget {
public:
    PdfToolsPanel(const PageContext& ctx, QWidget* parent);

    void add_documents();
    void remove_selected();
    void run(tovrin::extra_tools::PdfOperation operation);

    bool busy() const { return busy_; }
    const tovrin::extra_tools::PdfDocumentList& documents() const { return documents_; }
    QListWidget* list() const { return list_; }
    QLabel* status() const { return status_; }
    // In the order add, remove, merge, extract, delete, compress.
    const std::vector<ToolButton*>& buttons() const { return buttons_; }
    ToolButton* action_button(tovrin::extra_tools::PdfOperation operation) const;

private:
    struct Built {
        std::shared_ptr<PdfOutput> output;
        std::string error;
    };
    struct Saved {
        std::optional<std::string> failed;
        bool repaired = false;
    };
    void build_tools();
    void set_busy(bool busy);
    void set_status(const std::string& text);
    void on_built(tovrin::extra_tools::PdfOperation operation, const std::vector<std::filesystem::path>& sources,
                  Built& built);
    void save(std::shared_ptr<PdfOutput> output, tovrin::extra_tools::PdfOperation operation,
              const std::vector<std::filesystem::path>& sources);

    PageContext ctx_;
    std::shared_ptr<PdfEngine> engine_;
    tovrin::extra_tools::PdfDocumentList documents_;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<ToolButton*> buttons_;
    bool busy_ = false;
};

}  // namespace tovrin::gui
