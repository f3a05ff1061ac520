/*
 * Builds the assistance page inside one card: a card per remote-support tool, a free-software card
 * with two links, a donation card, an update-check row, and, when support files are provided, a
 * support-bundle row. Card and link clicks open addresses through address_opener. The donation
 * opens its configured address, or shows an info box when none is set. A bundle is gathered on the
 * bundle workers: each step's name is posted back to the status label through their lifeline, and
 * _bundle_finished turns the button back on and reports the path or the reason it failed.
 */
#include "gui/assistance/assistance_page.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>
#include <vector>

#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/app/workers.h"
#include "core/assistance/promotion_feature.h"
#include "core/assistance/update_check.h"
#include "core/bundle/support_bundle.h"
#include "core/ports/open_failure.h"
#include "core/text/strings.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/downloads/downloads_page.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_button.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/click_filter.h"
#include "zip/zip_archive.h"

namespace tovrin::gui {

// Gives the fixed credit text for lang, shown in the page footer.
std::string author_credit(Language lang) { return pick(lang, "Créé par Oltrane", "Made by Oltrane"); }

std::unique_ptr<Page> build_assistance_page(const PageContext& context, QWidget* frame) {
    // Builds the page's widgets straight into frame and returns the page object.
    return std::make_unique<AssistancePage>(context, frame);
}

namespace {

// The accent button of the page's rows (the update check, the bundle).
void accent_button_style(QPushButton* button, const DrawContext& ctx) {
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // arg fills %1 to %4 in order: accent, accent hover, the UI font family, then muted for the
    // disabled state.
    button->setStyleSheet(QString("QPushButton { background: %1; color: #ffffff; border: none; padding: 7px 16px; "
                                  "font-family: \"%3\"; font-size: 8pt; font-weight: bold; } "
                                  "QPushButton:hover, QPushButton:pressed { background: %2; color: #ffffff; } "
                                  "QPushButton:disabled { background: %4; color: #ffffff; } "
                                  "QPushButton:focus { outline: 1px dotted #ffffff; }")
                              .arg(qs(ctx.color("accent")), qs(ctx.color("accent_hover")), ui_font_family(),
                                   qs(ctx.color("muted"))));
}

}  // namespace

AssistancePage::AssistancePage(const PageContext& context, QWidget* frame)
    : context_(context), bundle_workers_(context.workers->scope()) {
    auto* outer = new QVBoxLayout(frame);
    // The frame's margins move onto the new layout and the frame's own are cleared, so the padding
    // is applied once rather than twice.
    outer->setContentsMargins(frame->contentsMargins());
    frame->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // card_frame creates the card and sets column to its layout; column stays null until this
    // call.
    QWidget* card = card_frame(frame, column);
    outer->addWidget(card, 1);
    const Language lang = context_.lang;

    auto* title = card_label(qs(context_.t("remote_title")), "CardTitle.TLabel", 12, true, card);
    title->setObjectName("remote_title");
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(6);
    // One clickable card is added for each entry of REMOTE_TOOLS, in its order.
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
    accent_button_style(check, context_.draw);
    QObject::connect(check, &QPushButton::clicked, check,
                     [update = &context_.feature<UpdateFeature>()] { update->check_tovrin_update(); });
    update_line->addWidget(check);
    column->addSpacing(2);
    column->addWidget(update_row);
    column->addSpacing(5);
    // The bundle row is built only when services and support_files both exist; make_support_bundle
    // checks the same again before running.
    if (context_.services && context_.services->support_files) _support_bundle_row(card, column);

    column->addStretch(1);
    column->addSpacing(8);
    // The footer joins the app version with the credit, for example "Tovrin v" + APP_VERSION + " |
    // " + credit.
    auto* footer = card_label(qs("Tovrin v" + std::string(APP_VERSION) + " | " + author_credit(lang)),
                              "CardText.TLabel", 8, true, card);
    footer->setObjectName("assistance_footer");
    column->addWidget(footer, 0, Qt::AlignRight);
}

void AssistancePage::_remote_tool_card(QWidget* parent, QVBoxLayout* column, const RemoteTool& tool) {
    // The canvas stretches with the card from ASSISTANCE_CARD_MIN_WIDTH, and each redraw uses its
    // current width.
    auto* canvas = stretched_canvas(ASSISTANCE_CARD_MIN_WIDTH, REMOTE_CARD_HEIGHT, context_.draw.color("card"), parent);
    canvas->setObjectName(qs("remote_" + std::string(tool.name)));
    canvas->setCursor(Qt::PointingHandCursor);
    const auto icon = context_.window->brand_icon(std::string(tool.name));
    if (icon) canvas->set_image("icon", *icon);
    // look is shared by the redraw and the handlers that wire_flash_button installs, so hover and
    // press state persist between redraws.
    auto look = std::make_shared<CardLook>();
    look->has_icon = icon.has_value();
    const Palette* palette = context_.draw.palette;
    // The download text fills the name placeholder of the catalogue's download_tool text with the
    // tool's name.
    const std::string download = fill_placeholders(context_.t("download_tool"), {{"name", std::string(tool.name)}});
    const std::string open_text = context_.t("open_download");
    // The redraw copies the tool and both texts and keeps the palette by pointer, so it stays
    // usable after this method returns for as long as the palette lives.
    auto redraw = [canvas, look, palette, tool, download, open_text] {
        draw_remote_tool_card(canvas->list(), *palette, tool, download, open_text, canvas->width(), *look);
        canvas->redraw();
    };
    canvas->make_pressable(palette_color(*palette, "accent"));
    canvas->setAccessibleName(qs(std::string(tool.name)));
    canvas->setAccessibleDescription(qs(download));
    // wire_flash_button gets the redraw, a delay runner that forwards to the shared workers, and
    // the action that opens the tool's link.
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
    // Each link carries its shown text, its address from the promotion feature, and the object
    // name it is found by.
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
        // ctx refers to context_.draw, a member of the page, so the reference stays valid for as
        // long as the page and its labels live.
        auto style = [&ctx, label](bool hover) {
            label->setStyleSheet(QString("background: %1; color: %2; font-family: \"%3\"; font-size: 9pt; "
                                         "font-weight: bold; padding: 2px 0; text-decoration: %4;")
                                     .arg(qs(ctx.color("card")), qs(ctx.color(hover ? "accent_hover" : "accent")),
                                          ui_font_family(), hover ? "underline" : "none"));
        };
        // Each label starts in the unhovered style; on_hover restyles it with true or false as the
        // pointer enters or leaves.
        style(false);
        auto* filter =
            new ClickFilter(label, address_opener(context_, link.url));
        // The filter also opens the link's address on click, through address_opener.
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
    // Redrawing on every resize keeps the card drawn to the canvas's current width.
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
    // Release clears the pressed look and then always opens the donation, wherever the pointer is.
    canvas->on_release = [this, look, redraw](double, double) {
        look->pressed = false;
        redraw();
        open_donation();
    };
    // The first draw happens here, before the canvas has been laid out or resized.
    redraw();
    column->addSpacing(8);
    column->addWidget(canvas);
}

void AssistancePage::open_donation() {
    // The address is trimmed, so one made only of spaces counts as missing and the info box is
    // shown instead.
    const std::string link = trim(context_.feature<PromotionFeature>().addresses().paypal_donation_url);
    if (!link.empty()) {
        address_opener(context_, link)();
        return;
    }
    context_.dialogs->show_info(context_.t("donation_missing_title"), context_.t("donation_missing_text"));
}

void AssistancePage::_support_bundle_row(QWidget* parent, QVBoxLayout* column) {
    auto* row = new QWidget(parent);
    row->setObjectName("support_bundle_row");
    set_tstyle(row, "Card.TFrame");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    // The status label starts empty and is filled only once a bundle is started.
    bundle_status_ = card_label(QString(), "CardText.TLabel", 8, false, row);
    bundle_status_->setObjectName("support_bundle_status");
    // A long folder name wraps instead of widening the smallest window.
    bundle_status_->setWordWrap(true);
    bundle_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(bundle_status_, 1);
    bundle_button_ = new QPushButton(qs(context_.t("bundle_button")), row);
    bundle_button_->setObjectName("support_bundle");
    bundle_button_->setAccessibleName(qs(context_.t("bundle_button")));
    accent_button_style(bundle_button_, context_.draw);
    QObject::connect(bundle_button_, &QPushButton::clicked, bundle_button_, [this] { make_support_bundle(); });
    line->addWidget(bundle_button_, 0, Qt::AlignTop);
    column->addWidget(row);
    column->addSpacing(5);
}

void AssistancePage::make_support_bundle() {
    const AppServices* services = context_.services;
    // A click while a bundle is still being made does nothing, and so does a page without support
    // files.
    if (!services || !services->support_files || bundle_busy_.busy()) return;
    const QString home = QDir::homePath();
    // A configured support_folder wins. Otherwise support_bundle_folder chooses from the home
    // folder and whether a Desktop folder exists inside it.
    const std::filesystem::path folder =
        !services->support_folder.empty()
            ? services->support_folder
            : support_bundle_folder(std::filesystem::path(home.toStdU16String()), QDir(home + "/Desktop").exists());
    // Without a clock, a default-constructed LocalTime goes into the file name and the archive
    // dates.
    const LocalTime now = services->clock ? services->clock->local_now() : LocalTime{};
    const std::filesystem::path config_path = context_.config ? context_.config->paths().config_path
                                                              : std::filesystem::path();
    const Language lang = context_.lang;
    const Host host = context_.host();
    // The step's name is shown on the GUI thread, through the page's own lifeline.
    auto show_step = [this, line = bundle_workers_.lifeline(), lang, host](const std::string& step) {
        const std::string key = "bundle_step_" + step;
        std::string name = t(lang, host, key);
        if (name == key) name = step;
        const std::string text = fill_placeholders(t(lang, host, "bundle_gathering"), {{"name", name}});
        line->post(0, [this, text] { bundle_status_->setText(qs(text)); });
    };
    // gather captures copies and this, but touches no widget itself; every status change goes
    // through line->post.
    auto gather = [files = services->support_files, source = services->system_info, replace = services->replace_file,
                   folder, now, config_path, show_step, lang, host, line = bundle_workers_.lifeline(), this]() {
        std::pair<std::filesystem::path, std::optional<std::string>> result;
        try {
            // files is given show_step to announce each report as it collects it, and the
            // "program" step is announced after all reports.
            std::vector<ArchiveFile> reports = files(show_step);
            show_step("program");
            const std::vector<ArchiveFile> bundle = support_bundle_files(std::move(reports), config_path);
            const std::string writing = t(lang, host, "bundle_writing");
            line->post(0, [this, writing] { bundle_status_->setText(qs(writing)); });
            const std::string computer = source ? source->fetch_system_info_fast().computer : std::string();
            // The name keeps ASCII only: no code page stands between it and the path.
            result.first = folder / support_bundle_file_name(computer, now);
            // write_support_bundle gives an error text or nothing. Any exception, including one
            // from the report collection, becomes the error instead.
            result.second = write_support_bundle(result.first, bundle, zip::dated_archive_maker(now), replace);
        } catch (const std::exception& e) {
            result.second = std::string(e.what());
        } catch (...) {
            result.second = std::string("unexpected failure");
        }
        return result;
    };
    // The button is turned off before the job starts and back on in _bundle_finished, on success
    // and on failure.
    bundle_button_->setEnabled(false);
    // The reports come first, the system report before the others.
    bundle_status_->setText(
        qs(fill_placeholders(context_.t("bundle_gathering"), {{"name", context_.t("bundle_step_report")}})));
    // run_then marks bundle_busy_, which the check at the top reads. The finish handler receives
    // gather's path and error pair.
    bundle_workers_.run_then(bundle_busy_, std::move(gather),
                             [this](const auto& result) { _bundle_finished(result.first, result.second); });
}

void AssistancePage::_bundle_finished(const std::filesystem::path& target, const std::optional<std::string>& error) {
    bundle_button_->setEnabled(true);
    if (error) {
        // The system's reason may run over lines: one line here.
        std::string reason = *error;
        // Example: "Access denied\r\nretry" becomes "Access denied  retry", with two spaces.
        for (char& c : reason)
            if (c == '\n' || c == '\r') c = ' ';
        bundle_status_->setText(qs(context_.t("bundle_failed") + " " + reason));
        return;
    }
    const auto u8 = target.u8string();
    // The UTF-8 bytes of the path are copied into a std::string for the path placeholder.
    const std::string path(u8.begin(), u8.end());
    bundle_status_->setText(qs(fill_placeholders(context_.t("bundle_done"), {{"path", path}})));
    const auto processes = context_.services->processes;
    // The opener reports true only when process services exist and open_folder succeeds.
    // open_or_say is given that opener, the path, and the dialogs and language to use.
    open_or_say([processes](const std::string& file) { return processes && processes->open_folder(file); }, path,
                context_.dialogs, context_.lang, context_.host(), OpenTarget::folder);
}

}  // namespace tovrin::gui
