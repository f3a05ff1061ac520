#include "gui/tools/pdf_tools_window.h"

#include <QFrame>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;
using kit::PdfOperation;

namespace {

constexpr const char* ACTION_LINE = "#343c49";
constexpr int GOLDEN_LEFT = 1618, GOLDEN_RIGHT = 1000;

QString panel_sheet() {
    const std::string sheet = std::string("QFrame#pdf_panel { background-color: ") + std::string(kit::PANEL_BG) +
                              "; border: 1px solid " + std::string(kit::LINE) +
                              "; }"
                              "QFrame#pdf_action { background-color: " + std::string(kit::ACTION_BG) + "; border: 1px solid " +
                              ACTION_LINE +
                              "; }"
                              "QListWidget#pdf_documents { background-color: " + std::string(kit::LIST_BG) + "; color: " +
                              std::string(kit::TEXT) + "; border: none; outline: none; }"
                              "QListWidget#pdf_documents::item:selected { background-color: " +
                              std::string(kit::SELECTION_BG) + "; color: " + std::string(kit::TEXT) + "; }";
    return qs(sheet);
}

QLabel* label(QWidget* parent, std::string_view text, int points, bool bold, std::string_view color,
              int wrap_px = 0) {
    auto* l = new QLabel(qs(std::string(text)), parent);
    l->setFont(ui_font(points, bold));
    l->setStyleSheet(qs("color: " + std::string(color) + "; background: transparent; border: none;"));
    if (wrap_px > 0) {
        l->setWordWrap(true);
        l->setFixedWidth(wrap_px);
        // Room for every line it wraps to in this font, so it never runs under its neighbours.
        l->setMinimumHeight(l->heightForWidth(wrap_px));
    }
    return l;
}

QFrame* panel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName("pdf_panel");
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

}  // namespace

PdfToolsPanel::PdfToolsPanel(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), engine_(ctx.services->pdf) {
    setStyleSheet(panel_sheet());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!engine_) {
        // No library, no tools: one line instead of buttons that could do nothing.
        column->addWidget(label(this, kit::PDF_NO_ENGINE, 10, true, kit::TEXT), 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
        return;
    }
    build_tools();
}

void PdfToolsPanel::build_tools() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kit::S2);
    grid->setColumnStretch(0, GOLDEN_LEFT);
    grid->setColumnStretch(1, GOLDEN_RIGHT);
    grid->setRowStretch(0, 1);
    column->addWidget(body, 1);

    // Sources.
    QFrame* sources = panel(body);
    auto* left = new QVBoxLayout(sources);
    left->setContentsMargins(kit::S2, kit::S2, kit::S2, kit::S2);
    left->setSpacing(0);
    left->addWidget(label(sources, kit::PDF_SOURCES_HEADING, 10, true, kit::TEXT));
    left->addSpacing(kit::S2);
    list_ = new QListWidget(sources);
    list_->setObjectName("pdf_documents");
    list_->setFont(ui_font(9));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long paths are shortened in the middle, keeping the file name, rather than scrolled.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setMinimumHeight(list_->fontMetrics().lineSpacing() * 12 + 8);
    left->addWidget(list_, 1);
    left->addSpacing(kit::S2);
    auto* row = new QHBoxLayout;
    row->setSpacing(kit::S1);
    auto* add = _button(ctx_, sources, std::string(kit::PDF_ADD), [this] { add_documents(); },
                                     std::string(kit::BLUE), 17);
    auto* remove = _button(ctx_, sources, std::string(kit::PDF_REMOVE), [this] { remove_selected(); },
                                        std::string(kit::SLATE), 13);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    left->addLayout(row);
    buttons_ = {add, remove};
    grid->addWidget(sources, 0, 0);

    // Actions.
    QFrame* actions = panel(body);
    auto* right = new QVBoxLayout(actions);
    right->setContentsMargins(kit::S2, kit::S2, kit::S2, kit::S2);
    right->setSpacing(0);
    right->addWidget(label(actions, kit::PDF_ACTIONS_HEADING, 10, true, kit::TEXT));
    right->addSpacing(3);
    right->addWidget(label(actions, kit::PDF_ACTIONS_NOTE, 8, false, kit::MUTED, 290));
    right->addSpacing(kit::S2);
    for (const PdfOperation operation : kit::PDF_OPERATIONS) {
        const kit::PdfOperationTexts& texts = kit::pdf_operation_texts(operation);
        auto* card = new QFrame(actions);
        card->setObjectName("pdf_action");
        card->setAttribute(Qt::WA_StyledBackground);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(kit::S1, kit::S1, kit::S1, kit::S1);
        inside->setSpacing(0);
        auto* button = _button(ctx_, card, std::string(texts.button), [this, operation] { run(operation); },
                                            std::string(texts.color), 20);
        inside->addWidget(button, 0, Qt::AlignLeft);
        inside->addSpacing(4);
        inside->addWidget(label(card, texts.description, 8, false, kit::MUTED, 270));
        buttons_.push_back(button);
        right->addWidget(card);
        right->addSpacing(kit::S1);
    }
    right->addStretch(1);
    grid->addWidget(actions, 0, 1);

    column->addSpacing(kit::S2);
    status_ = label(this, kit::PDF_START_STATUS, 8, false, kit::MUTED);
    status_->setObjectName("pdf_status");
    column->addWidget(status_, 0, Qt::AlignLeft);
}

ToolButton* PdfToolsPanel::action_button(PdfOperation operation) const {
    for (std::size_t i = 0; i < std::size(kit::PDF_OPERATIONS); ++i)
        if (kit::PDF_OPERATIONS[i] == operation && buttons_.size() > i + 2) return buttons_[i + 2];
    return nullptr;
}

void PdfToolsPanel::set_status(const std::string& text) {
    if (status_) status_->setText(qs(text));
}

void PdfToolsPanel::set_busy(bool busy) {
    busy_ = busy;
    for (auto* button : buttons_) button->set_enabled(!busy);
}

void PdfToolsPanel::add_documents() {
    if (busy_) return;
    OpenFileRequest request;
    request.file_types = {{std::string(kit::PDF_OPEN_TYPE), std::string(kit::PDF_PATTERN)}};
    for (const auto& path : documents_.add(ctx_.dialogs->ask_open_files(request)))
        list_->addItem(qs(kit::pdf_display_path(path)));
    set_status(kit::pdf_count_status(documents_.paths().size()));
}

void PdfToolsPanel::remove_selected() {
    if (busy_) return;
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) delete list_->takeItem(row);
    documents_.remove(rows);
    set_status(kit::pdf_count_status(documents_.paths().size()));
}

void PdfToolsPanel::run(PdfOperation operation) {
    if (busy_ || !engine_) return;
    const kit::PdfOperationTexts& texts = kit::pdf_operation_texts(operation);
    const std::vector<std::filesystem::path> sources = documents_.paths();
    std::function<std::unique_ptr<PdfOutput>()> build;
    std::vector<std::filesystem::path> used;
    if (operation == PdfOperation::merge) {
        if (sources.size() < 2) {
            ctx_.dialogs->show_info(std::string(kit::PDF_MERGE_INFO_TITLE), std::string(kit::PDF_MERGE_NEEDS_TWO));
            return;
        }
        used = sources;
        build = [engine = engine_, sources] { return engine->merge(sources); };
    } else {
        const std::optional<std::filesystem::path> first = documents_.first();
        if (!first) return;
        used = {*first};
        if (operation == PdfOperation::compress) {
            build = [engine = engine_, source = *first] { return engine->compress(source); };
        } else {
            const std::optional<std::string> text =
                ctx_.dialogs->ask_text(std::string(texts.prompt_title), std::string(texts.prompt));
            if (!text || text->empty()) return;
            if (operation == PdfOperation::extract)
                build = [engine = engine_, source = *first, text = *text] {
                    return engine->extract(source, [text](int total) { return kit::_parse_pages(text, total); });
                };
            else
                build = [engine = engine_, source = *first, text = *text] {
                    return engine->delete_pages(source,
                                                [text](int total) { return kit::_pages_to_delete(text, total); });
                };
        }
    }
    set_busy(true);
    run_for_window(
        ctx_, this,
        [build] {
            Built built;
            try {
                built.output = build();
            } catch (const std::exception& error) {
                built.error = error.what();
            }
            return built;
        },
        [this, operation, used](Built& built) { on_built(operation, used, built); });
}

void PdfToolsPanel::on_built(PdfOperation operation, const std::vector<std::filesystem::path>& sources,
                             Built& built) {
    const kit::PdfOperationTexts& texts = kit::pdf_operation_texts(operation);
    if (!built.output) {
        set_busy(false);
        ctx_.dialogs->show_error(std::string(texts.error_title), kit::pdf_error_text(texts.error_lead, built.error));
        return;
    }
    save(std::move(built.output), operation, sources);
}

void PdfToolsPanel::save(std::shared_ptr<PdfOutput> output, PdfOperation operation,
                         const std::vector<std::filesystem::path>& sources) {
    SaveFileRequest request;
    request.initial_name = std::string(kit::pdf_operation_texts(operation).suggested_name);
    request.default_extension = ".pdf";
    // Beside the first source rather than wherever the program was started.
    if (!sources.empty()) request.initial_dir = sources.front().parent_path();
    request.file_types = {{std::string(kit::PDF_SAVE_TYPE), std::string(kit::PDF_PATTERN)}};
    const std::optional<std::filesystem::path> target = ctx_.dialogs->ask_save_file(request);
    if (!target) {
        set_busy(false);
        return;
    }
    // The worker owns the built document from here on: it is written and closed there.
    auto holder = std::make_shared<std::shared_ptr<PdfOutput>>(std::move(output));
    run_for_window(
        ctx_, this,
        [holder, target = *target, sources, replace = ctx_.services->replace_file] {
            // Moved out so the sources close before the file takes the target's place.
            std::shared_ptr<PdfOutput> mine = std::move(*holder);
            Saved saved;
            try {
                saved.failed = kit::save_pdf_output(std::move(mine), target, sources, replace, &saved.repaired);
            } catch (const std::exception& error) {
                saved.failed = std::string(error.what());
            }
            return saved;
        },
        [this, target = *target](Saved& saved) {
            set_busy(false);
            if (saved.failed) {
                ctx_.dialogs->show_error(std::string(kit::PDF_SAVE_ERROR_TITLE),
                                          kit::pdf_error_text(kit::PDF_SAVE_ERROR, *saved.failed));
                set_status(std::string(kit::PDF_SAVE_INTERRUPTED));
                return;
            }
            set_status(kit::pdf_created_status(target, saved.repaired));
        });
}

QWidget* open_pdf_tools(const PageContext& ctx) {
    // The card's style sheet border takes the place of its contents margins.
    return open_tool_panel<PdfToolsPanel>(
        ctx, PDF_TOOLS_KIND,
        {std::string(kit::PDF_TITLE), std::string(kit::PDF_SUBTITLE), kit::PDF_WINDOW_WIDTH, std::nullopt, kit::S3});
}

}  // namespace tovrin::gui
