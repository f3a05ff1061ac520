/*
 * Runs the Internet speed test in a panel with three value cards for ping, download and upload, a
 * thin progress bar, a status line and a start button. start() hands the whole measurement to one
 * worker through run_for_window. Each step that kit::run_speed_test reports is posted back to the
 * GUI thread and folded into view_ by shown(), and the final result is folded in by finished().
 * view_ holds all displayed state, and render() copies it into the widgets after every change, so
 * the widgets keep no values of their own.
 */
#include "gui/tools/speed_test_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "core/tools/speed_test.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;

SpeedTestPanel::SpeedTestPanel(const PageContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    QWidget* content = this;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(kit::S1);
    ping_ = value_card(content, cards, "Ping", "ping");
    download_ = value_card(content, cards, "Descendant", "download");
    upload_ = value_card(content, cards, "Montant", "upload");
    column->addLayout(cards);
    column->addSpacing(kit::S4);

    column->addSpacing(kit::S3);
    progress_ = new QProgressBar(content);
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    // The bar is two pixels taller than the S1 spacing, and its 0 to 100 range takes
    // view_.progress as it stands.
    progress_->setFixedHeight(kit::S1 + 2);
    progress_->setStyleSheet(qs("QProgressBar { background-color: " + std::string(kit::FIELD_BG) +
                                "; border: 1px solid " + std::string(kit::LINE) +
                                "; } QProgressBar::chunk { background-color: " + std::string(kit::BLUE) + "; }"));
    column->addWidget(progress_);
    column->addSpacing(kit::S2);

    status_ = new QLabel(content);
    status_->setObjectName("status");
    status_->setFont(ui_font(9));
    status_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    status_->setWordWrap(true);
    status_->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    // Across the whole card: a wrapping label in a centred item gets one line's height.
    column->addWidget(status_);

    column->addSpacing(kit::S4);
    button_ = _button(ctx_, content, "Lancer le test", [this] { start(); }, std::string(kit::BLUE), 22);
    button_->setObjectName("start");
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Called once at the end of the constructor, so the cards and status start from view_'s
    // initial texts.
    render();
}

// Builds one card into row with stretch 1, so the three cards share the row's width equally, and
// returns only its value label for render() to fill, since the title never changes. The style
// sheet is scoped by object name to the frame, and both labels clear border and background so they
// don't draw the card's frame again.
QLabel* SpeedTestPanel::value_card(QWidget* parent, QHBoxLayout* row, const char* label, const char* name) {
    auto* card = new QFrame(parent);
    card->setObjectName("value_card");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(qs("QFrame#value_card { background-color: " + std::string(kit::VALUE_CARD_BG) +
                           "; border: 1px solid " + std::string(kit::LINE) + "; }"));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kit::S3, kit::S3, kit::S3, kit::S3);
    inner->setSpacing(kit::S1);
    auto* title = new QLabel(qs(label), card);
    title->setFont(ui_font(9, true));
    title->setStyleSheet(qs("color: " + std::string(kit::MUTED) + "; border: none; background: transparent;"));
    inner->addWidget(title);
    auto* value = new QLabel(card);
    value->setObjectName(name);
    value->setFont(ui_font(18, true));
    value->setStyleSheet(qs("color: " + std::string(kit::TEXT) + "; border: none; background: transparent;"));
    inner->addWidget(value);
    row->addWidget(card, 1);
    return value;
    }

void SpeedTestPanel::start() {
    // Returns at once when view_.start() returns false, so no worker is launched then; otherwise
    // the view as start() left it is shown before the worker begins.
    if (!view_.start()) return;
    render();
    kit::SpeedTestServices services;
    services.http = ctx_.services->http;
    services.settings = ctx_.services->speed_test;
    // Each step reaches the window in a zero-delay callback, in the order made; once the
    // window is gone they are dropped.
    Workers& workers = *ctx_.workers;
    // The services are copied into the worker lambda and alive is captured by value, so the worker
    // reads none of the panel's members.
    QPointer<SpeedTestPanel> alive(this);
    run_for_window(
        ctx_, this,
        [services, line = workers.lifeline(), alive] {
            // line is the worker lambda's own copy; each reported step is posted through it with a
            // zero delay and applied on the GUI thread only if alive still points at the panel.
            return kit::run_speed_test(services, [&line, alive](const kit::SpeedTestShow& show) {
                line->post(0, [alive, show] {
                    if (alive) alive->shown(show);
                });
            });
        },
        [alive](const kit::SpeedTestFinish& end) {
            if (alive) alive->finished(end);
        });
}

void SpeedTestPanel::shown(const kit::SpeedTestShow& show) {
    view_.apply(show);
    render();
}

void SpeedTestPanel::finished(const kit::SpeedTestFinish& end) {
    view_.finish(end);
    render();
}

void SpeedTestPanel::render() {
    ping_->setText(qs(view_.ping));
    download_->setText(qs(view_.download));
    upload_->setText(qs(view_.upload));
    progress_->setValue(view_.progress);
    status_->setText(qs(view_.status));
    // The button stays disabled while view_.running is set, so start() can't be clicked again
    // mid-test; a later render() with running cleared enables it again.
    button_->set_enabled(!view_.running);
}

QWidget* open_speed_test(const PageContext& ctx) {
    return open_tool_panel<SpeedTestPanel>(
        ctx, SPEED_TEST_KIND, {"Test Internet", "Mesure réelle du ping et des débits descendant et montant.", 960, 650});
}

}  // namespace tovrin::gui
