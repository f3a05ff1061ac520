/*
 * Builds the Diagnostic page's widgets and redraws them from DiagnosticFeature's notifications.
 * Loading, results and errors each replace the status frame's single content widget, so the
 * waiting text, the error text or the result view is shown, one at a time. The result view stacks
 * the UAC card, a scrolling column of one canvas per check, and the refresh and install buttons,
 * each handing its press to the feature. The UAC card keeps its hover, press and two button bounds
 * as page state; each draw renews the bounds, and motion, presses and keyboard focus test against
 * them. Widgets are held through QPointer because replaced content is deleted later.
 */
#include "gui/diagnostic/diagnostic_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "core/app/workers.h"
#include "core/diagnostic/diagnostic_drawing.h"
#include "core/draw/kit.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

std::unique_ptr<Page> build_diagnostic_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<DiagnosticPage>(context, frame);
}

DiagnosticPage::DiagnosticPage(const PageContext& context, QWidget* page)
    : context_(context), feature_(context.feature<DiagnosticFeature>()) {
    auto* outer = new QVBoxLayout(page);
    // The frame's margins move onto the layout and the frame's own are zeroed, so the card is
    // inset once rather than twice.
    outer->setContentsMargins(page->contentsMargins());
    page->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* card = card_frame(page, column);
    outer->addWidget(card, 1);
    column->addWidget(card_label(qs(context_.t("diagnostic")), "CardTitle.TLabel", 12, true, card));
    column->addSpacing(1);
    column->addWidget(card_label(qs(context_.t("diagnostic_summary")), "CardText.TLabel", 9, false, card));
    column->addSpacing(6);

    // Here status_frame_ stays null, which makes show_text and render_system_status return at
    // once; no notifier is subscribed either.
    if (!feature_.available()) {
        // No registry and no UAC here: one line, no rows, no buttons.
        status_text_ = card_label(qs(context_.t("diagnostic_windows_only")), "CardText.TLabel", 9, true, card);
        status_text_->setObjectName("diagnostic_windows_only");
        status_text_->setWordWrap(true);
        column->addWidget(status_text_);
        column->addStretch(1);
        return;
    }

    status_frame_ = new QWidget(card);
    set_tstyle(status_frame_, "Card.TFrame");
    status_frame_->setObjectName("system_status_frame");
    auto* status_layout = new QVBoxLayout(status_frame_);
    status_layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(status_frame_, 1);
    // The waiting text is shown at once, so the frame is not empty before the feature's first
    // notification.
    show_text(context_.t("system_info_wait"), false);

    loading_subscription_ =
        feature_.loading_shown.subscribe([this] { show_text(context_.t("system_info_wait"), false); });
    checks_subscription_ =
        feature_.checks_shown.subscribe([this](const std::vector<CheckResult>& checks) { render_system_status(checks); });
    error_subscription_ = feature_.error_shown.subscribe(
        [this](const std::string& error) { show_text(context_.t("diagnostic_unavailable") + " : " + error, true); });
    // A rebuild draws what the last run found.
    feature_.render_cached_later(20);
}

DiagnosticPage::~DiagnosticPage() {
    // uac_focus_ is a QPointer, so detach is only called while the focus helper still exists.
    if (uac_focus_) uac_focus_->detach();
}

QWidget* DiagnosticPage::replace_content() {
    // The old content may hold the button whose press got us here: hidden now, deleted later.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // The canvases in rows_ belong to the outgoing content, so the list is emptied along with it.
    rows_.clear();
    content_ = new QWidget(status_frame_);
    set_tstyle(content_, "Card.TFrame");
    // The layout was created in the constructor, so it always exists whenever status_frame_ does.
    status_frame_->layout()->addWidget(content_);
    return content_;
}

void DiagnosticPage::show_text(const std::string& text, bool wrap) {
    if (!status_frame_) return;
    QWidget* content = replace_content();
    auto* column = new QVBoxLayout(content);
    // Wrapped error text has no top margin; the one-line waiting text keeps 6 px above and below.
    column->setContentsMargins(0, wrap ? 0 : 6, 0, 6);
    status_text_ = card_label(qs(text), "CardText.TLabel", 9, true, content);
    status_text_->setObjectName("diagnostic_status_text");
    if (wrap) {
        status_text_->setWordWrap(true);
        status_text_->setMaximumWidth(760);
    }
    column->addWidget(status_text_);
    column->addStretch(1);
    content->show();
    content->repaint();  // the waiting text shows before the worker starts
}

void DiagnosticPage::render_system_status(const std::vector<CheckResult>& checks) {
    if (!status_frame_) return;
    QWidget* content = replace_content();
    // The old label is only scheduled for deletion, so the QPointer would not yet be null;
    // clearing it makes status_text() report no label at once.
    status_text_ = nullptr;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_uac_control_card(content));
    column->addSpacing(5);

    const Palette& palette = *context_.draw.palette;
    auto* scroll = new ScrollFrame(content, palette, "Card.TFrame");
    scroll->setObjectName("diagnostic_rows");
    auto* rows = new QVBoxLayout(scroll->inner);
    rows->setContentsMargins(0, 0, 7, 0);
    rows->setSpacing(0);
    // Each row gets 2 px above and below, so neighbouring rows are 4 px apart.
    for (const CheckResult& row : checks) {
        rows->addSpacing(2);
        rows->addWidget(_diagnostic_row(scroll->inner, row));
        rows->addSpacing(2);
    }
    column->addWidget(scroll, 1);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    // Refresh only asks the feature; the new results come back through checks_shown, which
    // rebuilds this whole view, these buttons included.
    refresh_ = _soft_button(
        content, *context_.workers, palette, context_.t("refresh_diagnostic"), palette_color(palette, "line"),
        [this] { feature_.refresh_system_status(); }, 190, 28);
    refresh_->setObjectName("refresh_diagnostic");
    install_all_ = _soft_button(
        content, *context_.workers, palette, context_.t("install_all"), palette_color(palette, "accent"),
        [this] { feature_.run_vc_all_in_one(); }, 184, 28);
    install_all_->setObjectName("install_all");
    buttons->addWidget(refresh_);
    buttons->addSpacing(8);
    buttons->addWidget(install_all_);
    column->addLayout(buttons);
    content->show();
}

CanvasView* DiagnosticPage::_diagnostic_row(QWidget* parent, const CheckResult& row) {
    auto* view = stretched_canvas(DIAGNOSTIC_MIN_WIDTH, DIAGNOSTIC_ROW_HEIGHT, context_.draw.color("card"), parent);
    view->setObjectName(qs(row.label));
    view->setCursor(Qt::PointingHandCursor);
    // The hover flag is shared through a shared_ptr, so the enter and leave handlers and every
    // copy of draw see the same value.
    auto hover = std::make_shared<bool>(false);
    QPointer<CanvasView> guard(view);
    // row is copied into the closures, so they do not depend on the checks vector passed in.
    auto draw = [this, guard, row, hover] {
        if (!guard) return;
        draw_diagnostic_row(guard->list(), context_.draw, row, guard->width(), *hover);
        guard->redraw();
    };
    view->on_resize = [draw](int, int) { draw(); };
    view->on_enter = [draw, hover] {
        *hover = true;
        draw();
    };
    view->on_leave = [draw, hover] {
        *hover = false;
        draw();
    };
    view->on_press = [this, row](double, double) { feature_.run_check_action(row); };
    view->make_pressable(context_.draw.color("accent"));
    view->setAccessibleName(qs(row.label));
    view->setAccessibleDescription(qs(context_.t(row.action_text)));
    draw();
    rows_.emplace_back(view);
    return view;
}

CanvasView* DiagnosticPage::_uac_control_card(QWidget* parent) {
    // Each rebuild reads the UAC value again and clears hover and press, so a new card never
    // inherits the old card's highlight.
    uac_value_ = feature_.get_uac_value();
    uac_hover_.reset();
    uac_pressed_.reset();
    uac_card_ = stretched_canvas(DIAGNOSTIC_MIN_WIDTH, UAC_CARD_HEIGHT, context_.draw.color("card"), parent);
    uac_card_->setObjectName("uac_card");
    uac_card_->on_resize = [this](int, int) { draw_uac_card(); };
    uac_card_->on_motion = [this](double x, double y) {
        // The card redraws only when the hovered button changes; moving within "on" returns before
        // any redraw.
        const auto hit = draw::hit_test_bounds(x, y, {{"off", uac_off_bounds_}, {"on", uac_on_bounds_}});
        if (hit == uac_hover_) return;
        uac_hover_ = hit;
        uac_card_->setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
        draw_uac_card();
    };
    uac_card_->on_leave = [this] {
        uac_hover_.reset();
        draw_uac_card();
    };
    uac_card_->on_press = [this](double x, double y) { uac_press(x, y); };
    uac_card_->setAccessibleDescription(qs(context_.t("uac")));
    // The focus helper asks for its items through a callback each time, so it always uses the
    // bounds from the latest draw.
    uac_focus_ = new CanvasItemFocus(
        uac_card_, context_.draw.color("accent"),
        [this] {
            return std::vector<CanvasItemFocus::Item>{
                {"off", uac_off_bounds_, qs(context_.t("uac_disable_action"))},
                {"on", uac_on_bounds_, qs(context_.t("uac_enable_action"))},
            };
        },
        [this] { draw_uac_card(); });
    draw_uac_card();
    return uac_card_;
}

void DiagnosticPage::draw_uac_card() {
    if (!uac_card_) return;
    const UacCardBounds bounds = tovrin::draw_uac_card(uac_card_->list(), context_.draw, uac_value_, uac_card_->width(),
                                                       uac_hover_, uac_pressed_);
    // These bounds serve every hit test until the next draw.
    uac_off_bounds_ = bounds.off;
    uac_on_bounds_ = bounds.on;
    // The focus decoration is added after the card's own drawing, so it sits on top of it.
    if (uac_focus_) uac_focus_->decorate(uac_card_->list());
    uac_card_->redraw();
}

void DiagnosticPage::uac_press(double x, double y) {
    const auto hit = draw::hit_test_bounds(x, y, {{"off", uac_off_bounds_}, {"on", uac_on_bounds_}});
    if (!hit) return;
    // The pressed look is drawn now and cleared 130 ms later by the workers' timer.
    uac_pressed_ = hit;
    draw_uac_card();
    QPointer<CanvasView> card(uac_card_);
    context_.workers->after(130, [this, card] {
        if (!card) return;  // the card was rebuilt in the meantime
        uac_pressed_.reset();
        draw_uac_card();
    });
    // The request goes out right away and does not wait for the timer; "on" asks for true, "off"
    // for false.
    feature_.set_uac(*hit == "on");
}

}  // namespace tovrin::gui
