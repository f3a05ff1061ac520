/*
 * Builds the system information page: a card with a title, a scrolling body and a refresh button
 * that asks SystemInfoFeature for a new reading asynchronously. The page reacts to four feature
 * notifiers. A wait signal shows a message, and a record rebuilds the body with summary tiles, a
 * temperature card, extra GPU tiles, disk tiles and an export button. Temperature readings and
 * timeouts rewrite only the temperature line. Each rebuild goes through clear_body, which deletes
 * the previous body and forgets its tiles and temperature label, so temperature answers that
 * arrive during a wait or error screen are dropped. Export writes a text report to a file chosen
 * in a save dialog.
 */
#include "gui/sysinfo/system_page.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSysInfo>
#include <QVBoxLayout>

#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/app/log_file.h"
#include "core/app/workers.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/sysinfo/system_info_feature.h"
#include "core/sysinfo/system_report.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

std::unique_ptr<Page> build_system_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<SystemPage>(context, frame);
}

namespace {

// Word wrap is on, so long values and error texts break across lines instead of widening the card.
QLabel* text_label(const std::string& text, int points, bool bold, QWidget* parent, const char* style = "CardText.TLabel") {
    QLabel* label = card_label(qs(text), style, points, bold, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SystemPage::SystemPage(const PageContext& context, QWidget* page)
    : context_(context), feature_(context.feature<SystemInfoFeature>()) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(page->contentsMargins());
    page->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* card_col = nullptr;
    QWidget* card = card_frame(page, card_col);
    // The card is inset 8 pixels vertically and 8 + 34 pixels horizontally.
    card_col->setContentsMargins(8 + 34, 8, 8 + 34, 8);
    outer->addWidget(card, 1);

    card_col->addWidget(card_label(qs(context_.t("system_info_title")), "CardTitle.TLabel", 12, true, card));
    card_col->addSpacing(6 + 2);
    // Forty disks or three adapters must not squeeze the tiles: the body scrolls.
    scroll_ = new ScrollFrame(card, *context_.draw.palette, "Card.TFrame");
    scroll_->setObjectName("system_info_scroll");
    auto* inner_col = new QVBoxLayout(scroll_->inner);
    inner_col->setContentsMargins(0, 0, 14, 0);
    inner_col->setSpacing(0);
    card_col->addWidget(scroll_, 1);
    card_col->addSpacing(8 + 6);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    CanvasView* refresh = _soft_button(
        card, *context_.workers, *context_.draw.palette, context_.t("refresh"), context_.draw.color("line"),
        [this] { feature_.refresh_system_info_async(); }, 104, 28);
    refresh->setObjectName("system_refresh");
    buttons->addWidget(refresh);
    card_col->addLayout(buttons);

    // All four notifiers reach the page through these members; each handler redraws from the data
    // it is handed.
    on_wait_ = feature_.waiting_shown.subscribe([this] { show_wait(); });
    on_record_ = feature_.record_shown.subscribe([this](const SystemInfo& record) { render_system_info(record); });
    on_readings_ = feature_.temperatures_shown.subscribe(
        [this](const std::vector<TemperatureReading>& readings, int number) { render_system_temperatures(readings, number); });
    on_timeout_ = feature_.temperatures_timed_out.subscribe([this](int number) { temperature_read_timeout(number); });

    // The wait message shows first; if a record is already kept, a deferred show_system_info
    // publishes it again through record_shown, which replaces the wait body.
    show_wait();
    // A rebuild draws the kept record again, in the new palette and language.
    if (feature_.system_info_data()) {
        SystemInfoFeature* feature = &feature_;
        context_.workers->after(20, [feature] { feature->show_system_info(); });
    }
}

void SystemPage::clear_body() {
    // The tile list and the temperature label are forgotten before the body is deleted, so a
    // temperature answer that arrives afterwards finds a null label and returns.
    tiles_.clear();
    system_temperature_text_ = nullptr;
    if (body_) delete body_.data();
    // Each new body is parented to the scroll area's inner widget and appended to its layout.
    body_ = new QWidget(scroll_->inner);
    body_->setObjectName("system_info_body");
    set_tstyle(body_, "Card.TFrame");
    scroll_->inner->layout()->addWidget(body_);
}

void SystemPage::show_wait() {
    clear_body();
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 6, 0, 6);
    col->addWidget(text_label(context_.t("system_info_wait"), 9, false, body_));
    col->addStretch(1);
}

CanvasView* SystemPage::_system_tile(QWidget* parent, const SystemTile& tile) {
    CanvasView* canvas =
        stretched_canvas(SYSTEM_TILE_MIN_WIDTH, SYSTEM_TILE_HEIGHT, context_.draw.color("card"), parent);
    canvas->setObjectName(qs("tile_" + tile.icon));
    // The tile is captured by value, so a resize redraws at the new width from the tile's own
    // copy; the height stays fixed.
    canvas->on_resize = [this, canvas, tile](int w, int) {
        draw_system_tile(canvas->list(), context_.draw, w, tile);
        canvas->redraw();
    };
    // The first drawing uses the canvas's current width, before any resize arrives.
    draw_system_tile(canvas->list(), context_.draw, canvas->width(), tile);
    tiles_.emplace_back(canvas);
    return canvas;
}

CanvasView* SystemPage::_disk_tile(QWidget* parent, const DiskInfo& disk) {
    CanvasView* canvas = stretched_canvas(DISK_TILE_MIN_WIDTH, DISK_TILE_HEIGHT, context_.draw.color("card"), parent);
    canvas->setObjectName("tile_disk");
    canvas->on_resize = [this, canvas, disk](int w, int) {
        draw_disk_tile(canvas->list(), context_.draw, w, disk);
        canvas->redraw();
    };
    draw_disk_tile(canvas->list(), context_.draw, canvas->width(), disk);
    tiles_.emplace_back(canvas);
    return canvas;
}

void SystemPage::render_system_info(const SystemInfo& record) {
    if (!scroll_) return;
    clear_body();
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // An error record shows only its error text; the temperature label stays null, so temperature
    // answers are ignored.
    if (is_system_info_error(record)) {
        col->setContentsMargins(0, 6, 0, 6);
        col->addWidget(text_label(*record.error, 9, false, body_));
        col->addStretch(1);
        return;
    }
    const Language lang = context_.lang;

    auto* summary = new QGridLayout();
    summary->setContentsMargins(0, 0, 0, 4);
    summary->setHorizontalSpacing(10);
    summary->setVerticalSpacing(6);
    const auto tiles = summary_tiles(record, context_.draw, context_.host());
    // Three tiles per row: for example, tile 4 lands in row 1, column 1.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        summary->addWidget(_system_tile(body_, tiles[i]), static_cast<int>(i / 3), static_cast<int>(i % 3));
    for (int c = 0; c < 3; ++c) summary->setColumnStretch(c, 1);
    col->addLayout(summary);

    QVBoxLayout* temp_col = nullptr;
    QWidget* temp_card = card_frame(body_, temp_col);
    temp_card->setObjectName("temperature_card");
    temp_col->addWidget(text_label(std::string(pick(lang, "Températures disponibles", "Available temperatures")), 10,
                                   true, temp_card, "CardTitle.TLabel"));
    temp_col->addSpacing(3);
    // The wait text stays until a reading or a timeout replaces it.
    system_temperature_text_ = text_label(temperature_wait_text(lang), 9, false, temp_card);
    system_temperature_text_->setObjectName("system_temperature_text");
    system_temperature_text_->setMaximumWidth(850);
    temp_col->addWidget(system_temperature_text_);
    col->addSpacing(5);
    col->addWidget(temp_card);
    col->addSpacing(3);

    const auto gpus = extra_gpu_tiles(record);
    if (!gpus.empty()) {
        auto* grid = new QGridLayout();
        grid->setContentsMargins(0, 2, 0, 4);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(6);
        for (std::size_t i = 0; i < gpus.size(); ++i)
            grid->addWidget(_system_tile(body_, gpus[i]), static_cast<int>(i / 2), static_cast<int>(i % 2));
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        col->addLayout(grid);
    }

    col->addSpacing(4);
    col->addWidget(text_label(std::string(pick(lang, "Stockage", "Storage")), 10, true, body_, "CardTitle.TLabel"));
    col->addSpacing(2);
    auto* disks = new QGridLayout();
    disks->setHorizontalSpacing(10);
    disks->setVerticalSpacing(6);
    for (std::size_t i = 0; i < record.disks.size(); ++i)
        disks->addWidget(_disk_tile(body_, record.disks[i]), static_cast<int>(i / 2), static_cast<int>(i % 2));
    disks->setColumnStretch(0, 1);
    disks->setColumnStretch(1, 1);
    col->addLayout(disks);

    col->addSpacing(9);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    CanvasView* export_button = _soft_button(
        body_, *context_.workers, *context_.draw.palette, context_.t("export_system_info"),
        context_.draw.color("accent"), [this] { export_system_info(); }, 178, 30);
    export_button->setObjectName("system_export");
    row->addWidget(export_button);
    col->addLayout(row);
    col->addStretch(1);
}

void SystemPage::render_system_temperatures(const std::vector<TemperatureReading>& readings, int /*request_number*/) {
    // The feature hands over only the answer of the pending request.
    if (!system_temperature_text_) return;
    system_temperature_text_->setText(qs(temperature_line_text(readings, context_.lang, context_.host())));
}

void SystemPage::temperature_read_timeout(int /*request_number*/) {
    if (!system_temperature_text_) return;
    system_temperature_text_->setText(qs(temperature_timeout_text(context_.lang)));
}

void SystemPage::export_system_info() {
    // A record counts as usable when one exists and it is not an error record.
    const auto usable = [this] {
        const auto& data = feature_.system_info_data();
        return data && !is_system_info_error(*data);
    };
    if (!usable()) {
        // Usability is checked again right after the refresh request; if the record is still
        // unusable, a warning is shown and nothing is exported.
        feature_.refresh_system_info_async();
        if (!usable()) {
            context_.dialogs->show_warning(std::string(APP_NAME), context_.t("system_info_unavailable"));
            return;
        }
    }
    // The record is copied, so the report uses the data that was current when export began.
    const SystemInfo record = *feature_.system_info_data();
    const Language lang = context_.lang;
    const LocalTime now = context_.services->clock->local_now();

    SaveFileRequest request;
    request.title = context_.t("system_export_title");
    const QString home = QDir::homePath();
    const QString desktop = home + "/Desktop";
    // The dialog opens on Desktop under the home folder when it exists, else on the home folder;
    // the path goes through UTF-16 so non-ASCII names survive.
    request.initial_dir = std::filesystem::path((QDir(desktop).exists() ? desktop : home).toStdU16String());
    // An empty computer name gives "PC" in the suggested file name.
    request.initial_name = report_file_name(record.computer.empty() ? "PC" : record.computer, now);
    request.default_extension = ".txt";
    request.file_types = {{std::string(pick(lang, "Fichier texte", "Text file")), "*.txt"},
                          {std::string(pick(lang, "Tous les fichiers", "All files")), "*.*"}};
    const auto target = context_.dialogs->ask_save_file(request);
    if (!target) return;

    ReportContext context;
    context.now = now;
    context.host = context_.host();
    context.architecture = context_.services->architecture;
    // The uptime comes from the dashboard's sampler tick count, in milliseconds.
    context.uptime_ms = context_.feature<DashboardFeature>().sampler().get_tick_count_ms();
    const auto as_text = [](const std::filesystem::path& p) {
        // Paths are converted through QString to UTF-8 text for the report.
        return QString::fromStdU16String(p.u16string()).toStdString();
    };
    context.base_dir = as_text(context_.services->dirs.base_dir);
    context.config_path = as_text(context_.config->paths().config_path);
    context.log_path = as_text(log_file_path(context_.config->paths().config_path));
    const std::string text = build_system_info_report(record, lang, context);
    // write_report_file returns an error text only on failure; that text is shown after a blank
    // line below the translated message.
    if (const auto failed = write_report_file(*target, text, context_.services->replace_file))
        context_.dialogs->show_error(std::string(APP_NAME), context_.t("system_export_failed") + "\n\n" + *failed);
}

}  // namespace tovrin::gui
