#pragma once
// The Assistance page: remote-assistance downloads, the free-product card, the donation card,
// the update check, the support bundle and the footer.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/app/language.h"
#include "core/app/workers.h"
#include "core/assistance/assistance_drawing.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

class QLabel;
class QPushButton;
class QWidget;
class QVBoxLayout;

namespace tovrin::gui {

class CanvasView;

// The author credit of the footer.
std::string author_credit(Language lang);

class AssistancePage final : public Page {
public:
    AssistancePage(const PageContext& context, QWidget* frame);

    void _remote_tool_card(QWidget* parent, QVBoxLayout* column, const RemoteTool& tool);
    void _build_free_product_card(QWidget* parent, QVBoxLayout* column);
    void _donation_card(QWidget* parent, QVBoxLayout* column);
    // The donation link, or the box saying it is still to be set.
    void open_donation();
    // Gathers the support bundle on a worker, writes it beside the saved reports and shows
    // its folder; the button waits meanwhile.
    void make_support_bundle();

private:
    void _support_bundle_row(QWidget* parent, QVBoxLayout* column);
    void _bundle_finished(const std::filesystem::path& target, const std::optional<std::string>& error);

    PageContext context_;
    Workers bundle_workers_;  // results dropped once the page is gone
    BusyFlag bundle_busy_;
    QPushButton* bundle_button_ = nullptr;
    QLabel* bundle_status_ = nullptr;
};

std::unique_ptr<Page> build_assistance_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
