#include "gui/tools/cleanup_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;
namespace fs = std::filesystem;

namespace {

// The style sheet fills the ticked square; the tick itself is drawn over it, since a sheet
// can only give one through an image file.
class TickBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QCheckBox::paintEvent(event);
        if (!isChecked()) return;
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRectF r = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(qs(kit::BG)), std::max(2.0, r.width() / 7.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF tick[] = {{r.left() + r.width() * 0.24, r.top() + r.height() * 0.52},
                                {r.left() + r.width() * 0.43, r.top() + r.height() * 0.71},
                                {r.left() + r.width() * 0.77, r.top() + r.height() * 0.30}};
        painter.drawPolyline(tick, 3);
    }
};

QCheckBox* choice(QWidget* parent, const std::string& text, bool checked, int points, bool bold) {
    QCheckBox* box = new TickBox(qs(text), parent);
    box->setChecked(checked);
    box->setFont(ui_font(points, bold));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

QLabel* note(QWidget* parent, std::string_view text) {
    auto* label = new QLabel(qs(text), parent);
    label->setWordWrap(true);
    label->setMaximumWidth(790);
    label->setFont(ui_font(8));
    label->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    return label;
}

}  // namespace

CleanupPanel::CleanupPanel(const PageContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    const std::shared_ptr<FileTree>& tree = ctx_.services->file_tree;
    const std::vector<kit::BrowserRoot> browsers =
        tree ? kit::_browser_profiles(*tree, ctx_.services->cleanup.browser_candidates) : std::vector<kit::BrowserRoot>{};

    setStyleSheet(qs("QCheckBox { color: " + std::string(kit::TEXT) +
                     "; background: transparent; spacing: 8px; }"
                     "QCheckBox::indicator { width: 14px; height: 14px; background-color: " +
                     std::string(kit::FIELD_BG) + "; border: 1px solid " + std::string(kit::LINE) +
                     "; }"
                     "QCheckBox::indicator:checked { background-color: " + std::string(kit::GREEN) +
                     "; border: 1px solid " + std::string(kit::GREEN) + "; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    recycle_ = choice(this, std::string(kit::CLEANUP_RECYCLE_CHOICE), true, 10, true);
    recycle_->setObjectName("cleanup_recycle");
    temp_ = choice(this, std::string(kit::CLEANUP_TEMP_CHOICE), true, 10, true);
    temp_->setObjectName("cleanup_temp");
    layout->addSpacing(4);
    layout->addWidget(recycle_);
    layout->addSpacing(8);
    layout->addWidget(temp_);
    layout->addSpacing(4);
    auto* temp_note = note(this, kit::cleanup_temp_note(ctx_.host()));
    temp_note->setContentsMargins(25, 0, 0, 0);
    layout->addWidget(temp_note);
    layout->addSpacing(kit::S1 + kit::S3);
    auto* heading = new QLabel(qs(kit::CLEANUP_COOKIES_HEADING), this);
    heading->setFont(ui_font(9, true));
    heading->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    layout->addWidget(heading);
    layout->addSpacing(kit::S1);
    layout->addWidget(note(this, kit::CLEANUP_COOKIES_NOTE));
    layout->addSpacing(kit::S1);
    for (const kit::BrowserRoot& browser : browsers) {
        auto* box = choice(this, browser.name, false, 9, false);
        box->setObjectName("cleanup_browser");
        box->setContentsMargins(kit::S2, 0, 0, 0);
        auto* row = new QHBoxLayout();
        row->addSpacing(kit::S2);
        row->addWidget(box);
        row->addStretch(1);
        layout->addLayout(row);
        browsers_.emplace_back(browser.name, box);
    }
    layout->addStretch(1);

    auto* footer = new QHBoxLayout();
    status_ = new QLabel(qs(kit::cleanup_status_browsers(browsers.size())), this);
    status_->setObjectName("cleanup_status");
    status_->setFont(ui_font(8));
    status_->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    footer->addWidget(status_, 1);
    footer->addWidget(_button(ctx_, this, "Nettoyer", [this] { clean(); }, std::string(kit::GREEN)));
    layout->addLayout(footer);
}

kit::CleanupChoices CleanupPanel::choices() const {
    kit::CleanupChoices choices;
    choices.recycle_bin = recycle_->isChecked();
    choices.temp_files = temp_->isChecked();
    for (const auto& [name, box] : browsers_) {
        if (box->isChecked()) choices.browsers.push_back(name);
    }
    return choices;
}

void CleanupPanel::clean() {
    const kit::CleanupChoices chosen = choices();
    if (!ctx_.dialogs->ask_yes_no(std::string(kit::cleanup_title(ctx_.host())), std::string(kit::CLEANUP_QUESTION))) return;
    status_->setText(qs(kit::CLEANUP_RUNNING));
    std::shared_ptr<FileTree> tree = ctx_.services->file_tree;
    if (!tree) {
        status_->setText(qs(kit::cleanup_status_done({}, ctx_.lang)));
        return;
    }
    run_for_window(
        ctx_, this,
        [chosen, places = ctx_.services->cleanup, tree, runner = ctx_.services->runner] {
            return kit::run_cleanup(chosen, places, *tree, *runner);
        },
        [this](const kit::CleanupCount& count) { status_->setText(qs(kit::cleanup_status_done(count, ctx_.lang))); });
}

QWidget* open_cleanup_tool(const PageContext& ctx) {
    return open_tool_panel<CleanupPanel>(
        ctx, CLEANUP_KIND, {.title = std::string(kit::cleanup_title(ctx.host())), .subtitle = std::string(kit::CLEANUP_SUBTITLE)});
}

}  // namespace tovrin::gui
