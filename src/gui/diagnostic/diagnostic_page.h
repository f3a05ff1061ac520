#pragma once
// The Diagnostic page: the UAC card, one clickable row per check, the full-pack and refresh
// buttons. Widgets only; the results and flags live on DiagnosticFeature. Where the system
// has no Windows components the page says so in one line and offers nothing.
#include <QLabel>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/notifier.h"
#include "core/diagnostic/component_checks.h"
#include "core/diagnostic/diagnostic_feature.h"
#include "core/draw/display_list.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"
#include "gui/widgets/canvas_items.h"

class QWidget;

namespace tovrin::gui {

class CanvasView;

class DiagnosticPage final : public Page {
public:
    DiagnosticPage(const PageContext& context, QWidget* page);
    ~DiagnosticPage() override;

    void render_system_status(const std::vector<CheckResult>& checks);

    QWidget* status_frame() const { return status_frame_; }
    // The one text the status frame shows (waiting, error), or the Linux line.
    QLabel* status_text() const { return status_text_; }
    CanvasView* uac_card() const { return uac_card_; }
    CanvasItemFocus* uac_focus() const { return uac_focus_; }
    const std::vector<QPointer<CanvasView>>& rows() const { return rows_; }
    CanvasView* install_all_button() const { return install_all_; }
    CanvasView* refresh_button() const { return refresh_; }

private:
    QWidget* replace_content();
    void show_text(const std::string& text, bool wrap);
    CanvasView* _diagnostic_row(QWidget* parent, const CheckResult& row);
    CanvasView* _uac_control_card(QWidget* parent);
    void draw_uac_card();
    void uac_press(double x, double y);

    PageContext context_;
    DiagnosticFeature& feature_;
    QPointer<QWidget> status_frame_;
    QPointer<QWidget> content_;
    QPointer<QLabel> status_text_;
    QPointer<CanvasView> uac_card_;
    QPointer<CanvasItemFocus> uac_focus_;
    QPointer<CanvasView> install_all_;
    QPointer<CanvasView> refresh_;
    std::vector<QPointer<CanvasView>> rows_;
    std::optional<long long> uac_value_;
    std::optional<std::string> uac_hover_;
    std::optional<std::string> uac_pressed_;
    std::optional<draw::Bounds> uac_off_bounds_;
    std::optional<draw::Bounds> uac_on_bounds_;
    Notifier<>::Subscription loading_subscription_;
    Notifier<std::vector<CheckResult>>::Subscription checks_subscription_;
    Notifier<std::string>::Subscription error_subscription_;
};

std::unique_ptr<Page> build_diagnostic_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
