#include "gui/assistance/assistance_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/app/workers.h"
#include "core/assistance/promotion_feature.h"
#include "core/assistance/update_check.h"
#include "core/text/strings.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/downloads/downloads_page.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_button.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/click_filter.h"

namespace tovrin::gui {

std::string author_credit(Language lang) { return pick(lang, "Créé par Oltrane", "Made by Oltrane"); }

std::unique_ptr<Page> build_assistance_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<AssistancePage>(context, frame);
}

AssistancePage::AssistancePage(const PageContext& context, QWidget* frame) : context_(context) {
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(frame->contentsMargins());
    frame->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* card = card_frame(frame, column);
    outer->addWidget(card, 1);
    const Language lang = context_.lang;

    auto* title = card_label(qs(context_.t("remote_title")), "CardTitle.TLabel", 12, true, card);
    title->setObjectName("remote_title");
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(6);
    for (const auto& tool : REMOTE_TOOLS()) _remote_tool_card(card, column, tool);
    _build_free_product_card(card, column);
    _donation_card(card, column);

    auto* update_row = new QWidget(card);
    set_tstyle(update_row, "Card.TFrame");
    auto* update_line = new QHBoxLayout(update_row);
    update_line->setContentsMargins(12, 8, 12, 8);
    update_line->addWidget(card_label(qs(pick(lang, "Mises à jour Tovrin", "Tovrin updates")), "CardText.TLabel", 9,
                                      true, update_row));
    update_line->addStretch(1);
    auto* check = new QPushButton(qs(pick(lang, "Vérifier les mises à jour", "Check for updates")), update_row);
    check->setObjectName("update_check");
    check->setCursor(Qt::PointingHandCursor);
    check->setFlat(true);
    const DrawContext& ctx = context_.draw;
    check->setStyleSheet(QString("QPushButton { background: %1; color: #ffffff; border: none; padding: 7px 16px; "
                                 "font-family: \"%3\"; font-size: 8pt; font-weight: bold; } "
                                 "QPushButton:hover, QPushButton:pressed { background: %2; color: #ffffff; }")
                             .arg(qs(ctx.color("accent")), qs(ctx.color("accent_hover")), ui_font_family()));
    QObject::connect(check, &QPushButton::clicked, check,
                     [update = &context_.feature<UpdateFeature>()] { update->check_tovrin_update(); });
    update_line->addWidget(check);
    column->addSpacing(2);
    column->addWidget(update_row);
    column->addSpacing(5);

    column->addStretch(1);
    column->addSpacing(8);
    auto* footer = card_label(qs("Tovrin v" + std::string(APP_VERSION) + " | " + author_credit(lang)),
                              "CardText.TLabel", 8, true, card);
    footer->setObjectName("assistance_footer");
    column->addWidget(footer, 0, Qt::AlignRight);
}

void AssistancePage::_remote_tool_card(QWidget* parent, QVBoxLayout* column, const RemoteTool& tool) {
    auto* canvas = stretched_canvas(ASSISTANCE_CARD_MIN_WIDTH, REMOTE_CARD_HEIGHT, context_.draw.color("card"), parent);
    canvas->setObjectName(qs("remote_" + std::string(tool.name)));
    canvas->setCursor(Qt::PointingHandCursor);
    const auto icon = context_.window->brand_icon(std::string(tool.name));
    if (icon) canvas->set_image("icon", *icon);
    auto look = std::make_shared<CardLook>();
    look->has_icon = icon.has_value();
    const Palette* palette = context_.draw.palette;
    const std::string download = fill_placeholders(context_.t("download_tool"), {{"name", std::string(tool.name)}});
    const std::string open_text = context_.t("open_download");
    auto redraw = [canvas, look, palette, tool, download, open_text] {
        draw_remote_tool_card(canvas->list(), *palette, tool, download, open_text, canvas->width(), *look);
        canvas->redraw();
    };
    canvas->make_pressable(palette_color(*palette, "accent"));
    canvas->setAccessibleName(qs(std::string(tool.name)));
    canvas->setAccessibleDescription(qs(download));
    wire_flash_button<CardLook>(
        canvas, look, redraw,
        [workers = context_.workers](int ms, std::function<void()> f) { workers->after(ms, std::move(f)); },
        address_opener(context_, std::string(tool.link)));
    column->addWidget(canvas);
    column->addSpacing(8);
}

void AssistancePage::_build_free_product_card(QWidget* parent, QVBoxLayout* column) {
    const Language lang = context_.lang;
    auto* card = new QWidget(parent);
    card->setObjectName("free_product_card");
    set_tstyle(card, "Card.TFrame");
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(0);
    col->addWidget(card_label(qs(pick(lang, "Tovrin est entièrement gratuit", "Tovrin is completely free")),
                              "CardText.TLabel", 9, true, card));
    col->addSpacing(8);
    col->addWidget(card_label(qs(pick(lang, "Découvrir nos autres logiciels", "Discover our other software")),
                              "CardText.TLabel", 8, false, card));
    col->addSpacing(2);
    const auto& addresses = context_.feature<PromotionFeature>().addresses();
    const DrawContext& ctx = context_.draw;
    struct Link {
        std::string text, url, name;
    };
    const Link links[] = {
        {pick(lang, "Wendrix — classement documentaire", "Wendrix — document management"),
         addresses.wendrix_website_url, "link_wendrix"},
        {pick(lang, "Oltrane — site officiel", "Oltrane — official website"), addresses.oltrane_website_url,
         "link_oltrane"},
    };
    for (const auto& link : links) {
        auto* label = new QLabel(qs(link.text), card);
        label->setObjectName(qs(link.name));
        label->setCursor(Qt::PointingHandCursor);
        auto style = [&ctx, label](bool hover) {
            label->setStyleSheet(QString("background: %1; color: %2; font-family: \"%3\"; font-size: 9pt; "
                                         "font-weight: bold; padding: 2px 0; text-decoration: %4;")
                                     .arg(qs(ctx.color("card")), qs(ctx.color(hover ? "accent_hover" : "accent")),
                                          ui_font_family(), hover ? "underline" : "none"));
        };
        style(false);
        auto* filter =
            new ClickFilter(label, address_opener(context_, link.url));
        filter->on_hover = style;
        col->addWidget(label, 0, Qt::AlignLeft);
    }
    column->addSpacing(2);
    column->addWidget(card);
    column->addSpacing(6);
}

void AssistancePage::_donation_card(QWidget* parent, QVBoxLayout* column) {
    auto* canvas =
        stretched_canvas(ASSISTANCE_CARD_MIN_WIDTH, DONATION_CARD_HEIGHT, context_.draw.color("card"), parent);
    canvas->setObjectName("donation_card");
    canvas->setCursor(Qt::PointingHandCursor);
    auto look = std::make_shared<CardLook>();
    const Palette* palette = context_.draw.palette;
    const DonationTexts texts{context_.t("donation_title"), context_.t("donation_text"), context_.t("donation_button")};
    auto redraw = [canvas, look, palette, texts] {
        draw_donation_card(canvas->list(), *palette, texts, canvas->width(), *look);
        canvas->redraw();
    };
    canvas->on_resize = [redraw](int, int) { redraw(); };
    canvas->on_enter = [look, redraw] {
        look->hover = true;
        redraw();
    };
    // Leaving keeps the press: the donation opens on release wherever the pointer is.
    canvas->on_leave = [look, redraw] {
        look->hover = false;
        redraw();
    };
    canvas->on_press = [look, redraw](double, double) {
        look->pressed = true;
        redraw();
    };
    canvas->on_release = [this, look, redraw](double, double) {
        look->pressed = false;
        redraw();
        open_donation();
    };
    redraw();
    column->addSpacing(8);
    column->addWidget(canvas);
}

void AssistancePage::open_donation() {
    const std::string link = trim(context_.feature<PromotionFeature>().addresses().paypal_donation_url);
    if (!link.empty()) {
        address_opener(context_, link)();
        return;
    }
    context_.dialogs->show_info(context_.t("donation_missing_title"), context_.t("donation_missing_text"));
}

}  // namespace tovrin::gui
