#include "gui/tools/ip_config_window.h"

#include <QClipboard>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/constants.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/public_location_feature.h"
#include "core/tools/ip_config.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

namespace {

constexpr int WINDOW_W = 960, WINDOW_H = 600;
constexpr const char* PUBLIC_MARKER = "#0ea5e9";
constexpr const char* COPY_COLOR = "#475569";

struct Collected {
    std::vector<IpAdapter> adapters;
    std::optional<std::string> error;
};

QLabel* colored_label(const std::string& text, const std::string& color, int points, bool bold, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString("color: %1; background: transparent; font-size: %2pt; font-weight: %3;")
                             .arg(qs(color))
                             .arg(points)
                             .arg(bold ? "bold" : "normal"));
    return label;
}

QWidget* marker_bar(const std::string& color, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setFixedWidth(4);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QString("background-color: %1;").arg(qs(color)));
    return bar;
}

}  // namespace

IpConfigPanel::IpConfigPanel(const PageContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    const DrawContext& draw = ctx_.draw;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);  // the window's margin is fill_with_panel's
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(card_label(qs(ctx_.t("ip_window_title")), "Title.TLabel", 18, true, this));
    titles->addWidget(card_label(qs(ctx_.t("ip_window_subtitle")), "Subtitle.TLabel", 9, false, this));
    header->addLayout(titles);
    header->addStretch(1);
    ip_config_status_ = card_label(qs(ctx_.t("ip_loading")), "Status.TLabel", 9, true, this);
    ip_config_status_->setObjectName("ip_config_status");
    header->addWidget(ip_config_status_, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(12);

    ip_config_scroll_ = new ScrollFrame(this, *draw.palette, "Card.TFrame");
    ip_config_scroll_->setObjectName("ip_config_scroll");
    auto* inner = new QVBoxLayout(ip_config_scroll_->inner);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    column->addWidget(ip_config_scroll_, 1);
    column->addSpacing(12);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(7);
    footer->addStretch(1);
    const std::string bg = draw.color("bg");
    CanvasView* refresh = _soft_button(this, *ctx_.workers, *draw.palette, ctx_.t("refresh"), draw.color("accent"),
                                       [this] { refresh_ip_configuration(); }, 112, 30, bg);
    refresh->setObjectName("ip_refresh");
    CanvasView* copy = _soft_button(this, *ctx_.workers, *draw.palette, ctx_.t("ip_copy"), "#64748b",
                                    [this] { copy_ip_configuration(); }, 154, 30, bg);
    copy->setObjectName("ip_copy");
    CanvasView* save = _soft_button(this, *ctx_.workers, *draw.palette, ctx_.t("ip_export"), draw.color("good"),
                                    [this] { export_ip_configuration(); }, 128, 30, bg);
    save->setObjectName("ip_export");
    for (QWidget* button : {static_cast<QWidget*>(refresh), static_cast<QWidget*>(copy), static_cast<QWidget*>(save)})
        footer->addWidget(button);
    column->addLayout(footer);

    // A finished public-address lookup shows its address on the cards already drawn.
    location_token_ = ctx_.feature<DashboardFeature>().geo_text.subscribe([this](const std::string&) {
        if (!ip_config_data_.empty()) render_ip_configuration(ip_config_data_);
    });
}

IpConfigPanel::~IpConfigPanel() { ctx_.feature<DashboardFeature>().geo_text.unsubscribe(location_token_); }

std::string IpConfigPanel::status_text() const { return ip_config_status_->text().toStdString(); }

QWidget* IpConfigPanel::clear_body() {
    if (body_) delete body_.data();
    body_ = new QWidget(ip_config_scroll_->inner);
    body_->setObjectName("ip_config_body");
    set_tstyle(body_, "Card.TFrame");
    ip_config_scroll_->inner->layout()->addWidget(body_);
    return body_;
}

void IpConfigPanel::refresh_ip_configuration() {
    ip_config_status_->setText(qs(ctx_.t("ip_loading")));
    ctx_.feature<PublicLocationFeature>().refresh_public_location_async(true);
    QWidget* body = clear_body();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 50, 0, 50);
    QLabel* loading = card_label(qs(ctx_.t("ip_loading")), "CardText.TLabel", 10, true, body);
    col->addWidget(loading, 0, Qt::AlignHCenter);
    body->show();

    std::shared_ptr<IpConfigSource> source = ctx_.services->ip_config;
    run_for_window(
        ctx_, this,
        [source] {
            Collected collected;
            try {
                if (!source) throw IpConfigError("no reader of the IP configuration on this system");
                collected.adapters = source->collect_ip_configuration();
            } catch (const std::exception& e) {
                collected.adapters.clear();
                collected.error = e.what();
            }
            return collected;
        },
        [this](Collected& collected) { render_ip_configuration(collected.adapters, collected.error); });
}

void IpConfigPanel::render_ip_configuration(const std::vector<IpAdapter>& adapters,
                                             const std::optional<std::string>& error) {
    if (!ip_config_scroll_) return;
    const std::vector<IpAdapter> kept = adapters;  // adapters may be ip_config_data_ itself
    ip_config_data_ = kept;
    QWidget* body = clear_body();
    auto* col = new QVBoxLayout(body);
    col->setSpacing(0);
    if (error) {
        ip_config_status_->setText(qs(pick(ctx_.lang, "Erreur", "Error")));
        col->setContentsMargins(18, 30, 18, 30);
        QLabel* text = card_label(qs(*error), "CardText.TLabel", 9, false, body);
        text->setObjectName("ip_config_error");
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setMaximumWidth(760);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        col->addWidget(text);
        col->addStretch(1);
        body->show();
        return;
    }
    ip_config_status_->setText(qs(ip_adapter_count_text(kept.size(), ctx_.lang)));
    if (kept.empty()) {
        col->setContentsMargins(0, 50, 0, 50);
        QLabel* none = card_label(qs(ctx_.t("ip_no_adapter")), "CardText.TLabel", 10, true, body);
        none->setObjectName("ip_no_adapter");
        col->addWidget(none, 0, Qt::AlignHCenter);
        body->show();
        return;
    }
    col->setContentsMargins(10, 0, 10, 0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        col->addSpacing(i == 0 ? 10 : 4);
        col->addWidget(adapter_card(body, kept[i], i + 1));
        col->addSpacing(6);
    }
    col->addStretch(1);
    // Shown once filled: a child made visible later would be measured by the scroll frame
    // before it counts.
    body->show();
}

QWidget* IpConfigPanel::adapter_card(QWidget* parent, const IpAdapter& adapter, std::size_t number) {
    const DrawContext& draw = ctx_.draw;
    const Language lang = ctx_.lang;
    auto* card = new QWidget(parent);
    card->setObjectName("ip_adapter_card");
    set_tstyle(card, "SoftCard.TFrame");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    grid->addWidget(colored_label(ctx_.t("ip_adapter") + " " + std::to_string(number), draw.color("text"), 11, true, card),
                    0, 0, 1, 2);
    QLabel* description = colored_label(ip_adapter_description(adapter, lang), draw.color("subtext"), 9, true, card);
    description->setWordWrap(true);
    description->setContentsMargins(0, 0, 0, 10);
    grid->addWidget(description, 1, 0, 1, 2);

    int start = 2;
    const std::string& public_ip = ctx_.feature<DashboardFeature>().public_ip;
    if (number == 1 && !public_ip.empty()) {
        QWidget* box = value_box(card, ctx_.t("public_ip"), public_ip, PUBLIC_MARKER, false);
        box->setObjectName("ip_public_box");
        grid->addWidget(box, 2, 0, 1, 2);
        start = 3;
    }
    const std::string dhcp = ctx_.t(adapter.dhcp ? "ip_enabled" : "ip_disabled");
    const struct {
        const char* key;
        std::string value;
        const char* marker;
    } fields[] = {
        {"ip_ipv4", ip_list_text(adapter.ipv4), "#3b82f6"},   {"ip_ipv6", ip_list_text(adapter.ipv6), "#8b5cf6"},
        {"ip_gateway", ip_list_text(adapter.gateway), "#f59e0b"}, {"ip_dns", ip_list_text(adapter.dns), "#22d3ee"},
        {"ip_dhcp", dhcp, "#22c55e"}, {"ip_mac", adapter.mac.empty() ? std::string("-") : adapter.mac, "#64748b"},
    };
    for (int k = 0; k < 6; ++k) {
        QWidget* box = value_box(card, ctx_.t(fields[k].key), fields[k].value, fields[k].marker, true);
        box->setObjectName(qs(std::string("ip_field_") + fields[k].key));
        grid->addWidget(box, start + k / 2, k % 2);
    }
    return card;
}

QWidget* IpConfigPanel::value_box(QWidget* parent, const std::string& label, const std::string& value,
                                   const std::string& marker, bool wide_value) {
    const DrawContext& draw = ctx_.draw;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(marker_bar(marker, box));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(colored_label(label, draw.color("muted"), 8, true, box));
    QLabel* shown = colored_label(value, draw.color("text"), 9, true, box);
    shown->setObjectName("ip_value");
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wide_value) {
        shown->setWordWrap(true);
        shown->setMaximumWidth(360);
    }
    texts->addWidget(shown);
    row->addLayout(texts, wide_value ? 1 : 0);
    if (!wide_value) row->addSpacing(12 - 8);
    CanvasView* copy = _soft_button(box, *ctx_.workers, *draw.palette, ctx_.t("copy"), COPY_COLOR,
                                    [this, value] { copy_ip_value(value); }, 62, 25, draw.color("card_soft"));
    copy->setObjectName("ip_copy_value");
    row->addWidget(copy, 0, Qt::AlignVCenter);
    if (!wide_value) row->addStretch(1);
    return box;
}

void IpConfigPanel::copy_ip_value(const std::string& value) {
    QGuiApplication::clipboard()->setText(qs(value));
    ip_config_status_->setText(qs(pick(ctx_.lang, "Valeur copiée", "Value copied")));
}

std::string IpConfigPanel::format_ip_configuration_text() const {
    return tovrin::format_ip_configuration_text(ip_config_data_, ctx_.lang, ctx_.services->clock->local_now());
}

void IpConfigPanel::copy_ip_configuration() {
    QGuiApplication::clipboard()->setText(qs(format_ip_configuration_text()));
    ip_config_status_->setText(qs(ctx_.t("ip_copied")));
}

void IpConfigPanel::export_ip_configuration() {
    const Language lang = ctx_.lang;
    SaveFileRequest request;
    request.title = ctx_.t("ip_export_title");
    const QString home = QDir::homePath();
    const QString desktop = home + "/Desktop";
    request.initial_dir = std::filesystem::path((QDir(desktop).exists() ? desktop : home).toStdU16String());
    request.initial_name = ip_export_file_name(ctx_.services->clock->local_now());
    request.default_extension = ".txt";
    request.file_types = {{"Text", "*.txt"}, {std::string(pick(lang, "Tous les fichiers", "All files")), "*.*"}};
    const auto target = ctx_.dialogs->ask_save_file(request);
    if (!target) return;
    if (const auto failed = write_ip_export(*target, format_ip_configuration_text(), ctx_.services->replace_file)) {
        ctx_.dialogs->show_error(std::string(APP_NAME), ctx_.t("ip_export_failed") + "\n\n" + *failed);
        return;
    }
    ip_config_status_->setText(qs(ctx_.t("ip_export_saved")));
}

QWidget* open_ip_config_window(const PageContext& ctx) {
    const bool was_open = find_tool_window(ctx, IP_CONFIG_WINDOW_KEY) != nullptr;
    QWidget* window = open_tool_window(ctx, IP_CONFIG_WINDOW_KEY, [&ctx]() -> QWidget* {
        const ToolWindow frame =
            _themed_window(ctx, ctx.t("ip_window_title"), QSize(WINDOW_W, WINDOW_H), QSize(760, 480));
        frame.window->setObjectName("ip_config_window");
        fill_with_panel(frame.content, new IpConfigPanel(ctx, frame.content), tovrin::extra_tools::S3);
        frame.window->show();
        frame.window->raise();
        frame.window->activateWindow();
        return frame.window;
    });
    if (was_open) window->setFocus();
    if (IpConfigPanel* panel = tool_panel<IpConfigPanel>(window)) panel->refresh_ip_configuration();
    return window;
}

}  // namespace tovrin::gui
