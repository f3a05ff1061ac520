#include "gui/tools/windows_update_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/tools/windows_update.h"
#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;
namespace tk = tovrin::gui::extra_tools;

namespace {

constexpr const char* SUMMARY_BG = "#1b2029";

QLabel* text_label(const std::string& text, std::string_view color, int points, bool bold, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui_font(points, bold));
    label->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(qs(color)));
    return label;
}

}  // namespace

WindowsUpdatePanel::WindowsUpdatePanel(GarrowApp& app, Host host, std::string powershell)
    : app_(app), host_(host), powershell_(std::move(powershell)) {
    const kit::UpdateWindowTexts& texts = kit::update_window_texts(host_);
    const tk::ToolWindow parts = tk::_window(app_, texts.title, texts.subtitle, 820);
    window_ = parts.window;
    setParent(window_);
    auto* column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* summary = new QFrame(parts.content);
    summary->setObjectName("wu_summary");
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QString("QFrame#wu_summary { background-color: %1; border: 1px solid %2; }")
                               .arg(QString(SUMMARY_BG), qs(kit::LINE)));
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
    progress_ = new QProgressBar(parts.content);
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
    search_button_ = tk::_button(parts.content, "Vérifier les mises à jour", [this] { search(); }, std::string(kit::BLUE), 24);
    search_button_->setObjectName("wu_search");
    row->addWidget(search_button_);
    const std::string open_label = host_ == Host::windows ? "Ouvrir Windows Update" : "Ouvrir les mises à jour";
    tk::ToolButton* open = tk::_button(parts.content, open_label, [this] { open_updates(); }, std::string(kit::GREEN), 24);
    open->setObjectName("wu_open");
    row->addWidget(open);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(kit::S3);

    status_ = text_label(std::string(kit::UPDATE_IDLE_STATUS), kit::MUTED, 9, false, parts.content);
    status_->setObjectName("wu_status");
    status_->setAlignment(Qt::AlignHCenter);
    status_->setWordWrap(true);
    column->addWidget(status_);
    column->addStretch(1);
}

void WindowsUpdatePanel::search() {
    search_button_->set_enabled(false);
    progress_->setRange(0, 0);  // the style's own busy animation
    status_->setText(qs(kit::update_window_texts(host_).searching));
    ProcessRunner* runner = &app_.runner();
    tk::run_for_window(
        app_.workers(), window_,
        [runner, host = host_, powershell = powershell_] { return kit::search_updates(*runner, host, powershell); },
        [this](std::string& message) {
            progress_->setRange(0, 1);
            progress_->setValue(0);
            status_->setText(qs(message));
            search_button_->set_enabled(true);
        });
}

void WindowsUpdatePanel::open_updates() {
    const char* path = std::getenv("PATH");
    const kit::UpdateOpen open = kit::decide_update_open(host_, path_lookup(path ? path : ""));
    switch (open.kind) {
        case kit::UpdateOpen::Kind::uri:
            if (app_.open_address(open.uri)) status_->setText(qs(kit::update_window_texts(host_).opened));
            return;
        case kit::UpdateOpen::Kind::start_process: {
            RunOptions options;
            options.capture = false;
            const StartResult started = app_.runner().start(open.argv, options);
            if (started.started) status_->setText(qs(kit::update_window_texts(host_).opened));
            return;
        }
        case kit::UpdateOpen::Kind::hint:
            status_->setText(qs(open.hint));
            return;
    }
}

void open_windows_update(GarrowApp& app, Host host, const std::string& powershell) {
    tk::open_tool_window(app, WINDOWS_UPDATE_WINDOW_KEY,
                         [&app, host, &powershell] { return (new WindowsUpdatePanel(app, host, powershell))->window(); });
}

void open_windows_update(GarrowApp& app) { open_windows_update(app, app.services().host); }

}  // namespace tovrin::gui
