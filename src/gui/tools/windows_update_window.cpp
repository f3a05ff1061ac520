/*
 * Shows the update tool for one host: a summary card, a thin progress bar, a search button, an
 * open button and a status line. search() runs kit::search_updates on a worker through
 * run_for_window, keeps the bar in Qt's busy mode meanwhile and shows the returned message.
 * open_updates() asks kit::decide_update_open how this host's updater is reached, then opens an
 * address, starts a process or shows a hint. Every text comes from kit::update_window_texts for
 * target_.host, so the same panel serves each host.
 */
#include "gui/tools/windows_update_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <utility>

#include "core/tools/windows_update.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;

namespace {

// Plain-text format keeps Qt from treating a text that looks like markup as rich text; colour,
// size and weight are set per label.
QLabel* text_label(const std::string& text, std::string_view color, int points, bool bold, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui_font(points, bold));
    label->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(qs(color)));
    return label;
}

}  // namespace

WindowsUpdatePanel::WindowsUpdatePanel(const PageContext& ctx, QWidget* parent, WindowsUpdateTarget target)
    : QWidget(parent), ctx_(ctx), target_(std::move(target)) {
    const kit::UpdateWindowTexts& texts = kit::update_window_texts(target_.host);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* summary = new QFrame(this);
    summary->setObjectName("wu_summary");
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QString("QFrame#wu_summary { background-color: %1; border: 1px solid %2; }")
                               .arg(qs(kit::PANEL_BG), qs(kit::LINE)));
    auto* summary_col = new QVBoxLayout(summary);
    summary_col->setContentsMargins(kit::S3, kit::S3, kit::S3, kit::S3);
    summary_col->setSpacing(4);
    summary_col->addWidget(text_label(texts.heading, kit::TEXT, 11, true, summary));
    QLabel* note = text_label(texts.note, kit::MUTED, 9, false, summary);
    note->setWordWrap(true);
    note->setMaximumWidth(700);
    summary_col->addWidget(note);
    column->addWidget(summary);

    column->addSpacing(kit::S3);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("wu_progress");
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    progress_->setRange(0, 1);  // still until a search moves it
    progress_->setValue(0);
    progress_->setStyleSheet(QString("QProgressBar { background-color: %1; border: none; }"
                                     "QProgressBar::chunk { background-color: %2; }")
                                 .arg(qs(kit::FIELD_BG), qs(kit::BLUE)));
    column->addWidget(progress_);
    column->addSpacing(kit::S2);

    column->addSpacing(kit::S3);
    auto* row = new QHBoxLayout();
    row->setSpacing(kit::S2);
    row->addStretch(1);
    search_button_ = _button(ctx_, this, "Vérifier les mises à jour", [this] { search(); }, std::string(kit::BLUE), 24);
    search_button_->setObjectName("wu_search");
    row->addWidget(search_button_);
    // Only the Windows host names Windows Update on the button; other hosts get a general label.
    const std::string open_label = target_.host == Host::windows ? "Ouvrir Windows Update" : "Ouvrir les mises à jour";
    ToolButton* open = _button(ctx_, this, open_label, [this] { open_updates(); }, std::string(kit::GREEN), 24);
    open->setObjectName("wu_open");
    row->addWidget(open);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(kit::S3);

    status_ = text_label(std::string(kit::UPDATE_IDLE_STATUS), kit::MUTED, 9, false, this);
    status_->setObjectName("wu_status");
    status_->setAlignment(Qt::AlignHCenter);
    status_->setWordWrap(true);
    column->addWidget(status_);
    column->addStretch(1);
}

void WindowsUpdatePanel::search() {
    search_button_->set_enabled(false);
    progress_->setRange(0, 0);  // the style's own busy animation
    status_->setText(qs(kit::update_window_texts(target_.host).searching));
    run_for_window(
        ctx_, this,
        [runner = ctx_.services->runner, host = target_.host, powershell = target_.powershell] {
            return kit::search_updates(*runner, host, powershell);
        },
        [this](std::string& message) {
            // Back to range 0 to 1 at 0, which stops the busy animation and leaves the bar empty;
            // the button is enabled again only here, so it can't start another search before this
            // one reports.
            progress_->setRange(0, 1);
            progress_->setValue(0);
            status_->setText(qs(message));
            search_button_->set_enabled(true);
        });
}

void WindowsUpdatePanel::open_updates() {
    const ProgramLookup& installed = ctx_.services->installed;
    const kit::UpdateOpen open = kit::decide_update_open(
        target_.host, installed ? installed : ProgramLookup([](const std::string&) { return false; }));
    switch (open.kind) {
        case kit::UpdateOpen::Kind::uri:
            // The status changes only when the address opens; on failure the previous text stays.
            if (ctx_.window->open_address(open.uri)) status_->setText(qs(kit::update_window_texts(target_.host).opened));
            return;
        case kit::UpdateOpen::Kind::start_process: {
            RunOptions options;
            options.capture = false;
            // The updater is started without capturing its output, and the status says it opened
            // only when the start succeeded.
            const StartResult started = ctx_.services->runner->start(open.argv, options);
            if (started.started) status_->setText(qs(kit::update_window_texts(target_.host).opened));
            return;
        }
        case kit::UpdateOpen::Kind::hint:
            status_->setText(qs(open.hint));
            return;
    }
}

QWidget* open_windows_update(const PageContext& ctx, WindowsUpdateTarget target) {
    const kit::UpdateWindowTexts& texts = kit::update_window_texts(target.host);
    // The target moves on to the panel's constructor; title and subtitle follow its host.
    return open_tool_panel<WindowsUpdatePanel>(ctx, WINDOWS_UPDATE_WINDOW_KEY, {.title = texts.title, .subtitle = texts.subtitle, .width = 820},
                                               std::move(target));
}

QWidget* open_windows_update(const PageContext& ctx) {
    // Uses the host from the services and WindowsUpdateTarget's default PowerShell program.
    return open_windows_update(ctx, WindowsUpdateTarget{ctx.services->host});
}

}  // namespace tovrin::gui
