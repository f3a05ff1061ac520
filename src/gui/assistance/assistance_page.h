#pragma once
// The Assistance page: remote-assistance downloads, the free-product card, the donation card,
// the update check and the footer.
#include <memory>
#include <string>

#include "core/app/language.h"
#include "core/assistance/assistance_drawing.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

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

private:
    PageContext context_;
};

std::unique_ptr<Page> build_assistance_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
