/*
 * Builds the dashboard page and redraws its canvases from DashboardFeature, SystemInfoFeature and
 * ProcessFeature. The constructor subscribes to their notifiers and lays out a title, a top band
 * and a main band. The top band holds the metric cards and an internet switch card; the main band
 * holds quick information, the shutdown panel and the top processes. draw_all snapshots the
 * figures into card_targets_, and a 25 ms timer eases the shared dashboard_animated_values toward
 * those targets until cards_reached. While the page is hidden the cards are marked stale, so the
 * next draw_all jumps straight to the targets. The network card draws the switch and stores its
 * bounds for hit tests, while a child canvas draws the wave, which animate advances.
 */
#include "gui/monitoring/dashboard_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/log.h"
#include "core/text/catalog.h"
#include "core/draw/kit.h"
#include "core/monitoring/dashboard.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/sysinfo/system_info_feature.h"
#include "core/processes/process_drawing.h"
#include "core/processes/process_feature.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/generated_images.h"

namespace tovrin::gui {

namespace {
// The wave's 40 frames a second: the widest move (0 to 100 %) settles within one tick.
constexpr int EASING_FRAME_MS = 25;
// Number of cached frames kept by the wave canvas.
constexpr std::size_t WAVE_PHASES = 100;
}  // namespace

std::unique_ptr<Page> build_dashboard_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<DashboardPage>(context, frame);
}

// timers_ is a scope of the shared workers, so the page's delayed calls belong to it; each feature
// is fetched from the context by type.
DashboardPage::DashboardPage(const PageContext& context, QWidget* page)
    : context_(context),
      timers_(context.workers->scope()),
      dashboard_(context.feature<DashboardFeature>()),
      system_info_(context.feature<SystemInfoFeature>()),
      processes_(context.feature<ProcessFeature>()),
      shutdown_(context, context.feature<ShutdownFeature>()) {
    // A collected record replaces the one read at build time.
    record_subscription_ = system_info_.record_shown.subscribe([this](const SystemInfo&) {
        // Both lookups redraw only while this page is shown; otherwise the canvas keeps its
        // picture until a resize or the next draw_all.
        if (context_.window->showing("accueil")) draw_dashboard_quick_info();
    });
    // A finished location lookup changes the address row.
    geo_subscription_ = dashboard_.geo_text.subscribe([this](const std::string&) {
        if (context_.window->showing("accueil")) draw_dashboard_quick_info();
    });
    // Every sample brings a new list of the largest processes.
    top_subscription_ = processes_.sample_applied.subscribe([this] { draw_top_processes(); });
    // A cut, a restore or an adapter read moved the switch; the metric card follows at the tick.
    network_subscription_ = dashboard_.network_action_changed.subscribe([this] { draw_network_card(); });
    // Draws nothing itself; when hidden it only marks the cards stale, so the next draw_all shows
    // the sampled values at once instead of easing.
    sampled_subscription_ = dashboard_.sampled.subscribe([this] {
        if (!context_.window->showing("accueil")) cards_stale_ = true;
    });
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(page->contentsMargins());
    // Margins move from the page to the layout and are zeroed on the page, so they are not applied
    // twice.
    page->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(
        card_label(qs(pick(context_.lang, "TABLEAU DE BORD", "DASHBOARD")), "PanelText.TLabel", 14, true, page));
    column->addSpacing(2);
    column->addWidget(card_label(qs(pick(context_.lang, "Vue d'ensemble de votre système en temps réel",
                                         "Real-time overview of your system")),
                                 "Subtitle.TLabel", 8, false, page),
                      0, Qt::AlignLeft);
    column->addSpacing(13);
    // The bands must exist before draw_all, which draws into the metric, network and quick-info
    // canvases they create.
    build_top_band(page, column);
    column->addSpacing(13);
    build_main_band(page, column);
    draw_all();
    draw_shutdown_panel();
    draw_top_processes();
}

void DashboardPage::build_top_band(QWidget* page, QVBoxLayout* column) {
    auto* band = new QHBoxLayout();
    band->setSpacing(13);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(10);
    // One canvas per METRIC_CARDS entry, stored under its key; metric_canvas later looks a card up
    // by that key.
    for (const auto& info : METRIC_CARDS()) {
        const std::string key(info.key);
        auto* canvas = stretched_canvas(128, 132, context_.draw.color("panel"), page);
        canvas->setObjectName(qs("metric_" + key));
        canvas->setAccessibleName(qs(metric_card_label(info, context_.lang, context_.host())));
        canvas->setAccessibleDescription(qs(pick(context_.lang, info.description_fr, info.description_en)));
        // The key is captured by value, so each canvas redraws only its own card when resized.
        canvas->on_resize = [this, key](int, int) { draw_dashboard_metric(key); };
        metric_canvases_[key] = canvas;
        cards->addWidget(canvas, 1);
    }
    band->addLayout(cards, 1);

    QVBoxLayout* card_col = nullptr;
    QWidget* card = card_frame(page, card_col);
    card->setMinimumWidth(210);
    card_col->addWidget(card_label(qs(pick(context_.lang, "CONTRÔLE INTERNET", "INTERNET CONTROL")), "CardTitle.TLabel",
                                   10, true, card));
    card_col->addSpacing(3);
    // 210 with the card's margins: the card's least width holds the whole canvas.
    network_canvas_ = stretched_canvas(194, 136, context_.draw.color("card"), card);
    network_canvas_->setObjectName("network_card");
    // A resize first moves the wave strip to its new area, then redraws the card, which in turn
    // redraws the wave.
    network_canvas_->on_resize = [this](int, int) {
        place_wave();
        draw_network_card();
    };
    network_canvas_->on_press = [this](double x, double y) { handle_network_card_click(x, y); };
    // Enter and Space press the switch itself, wherever it is drawn.
    network_canvas_->make_pressable(context_.draw.color("accent"));
    // Returns the centre of the last drawn switch bounds, or (-1, -1) before the switch has been
    // drawn. For example, x1 = 100 and x2 = 162 give x = 131.
    network_canvas_->key_point = [this] {
        const auto& b = dashboard_.state().network_toggle_bounds;
        return b ? QPointF((b->x1 + b->x2) / 2, (b->y1 + b->y2) / 2) : QPointF(-1, -1);
    };
    network_canvas_->setAccessibleName(qs(pick(context_.lang, "Interrupteur Internet", "Internet switch")));
    network_canvas_->setAccessibleDescription(qs(pick(context_.lang, "Coupe ou rétablit la connexion Internet",
                                                      "Cuts or restores the Internet connection")));
    network_canvas_->on_motion = [this](double x, double y) { handle_network_card_motion(x, y); };
    // Leaving the canvas clears the hover state, so the switch is not left highlighted.
    network_canvas_->on_leave = [this] {
        dashboard_.state().network_hover.reset();
        network_canvas_->unsetCursor();
        draw_network_card();
    };
    // The wave alone repaints 40 times a second: its own strip, opaque as every filled canvas,
    // so the rest of the card is neither drawn nor painted again for it.
    wave_canvas_ = new CanvasView(1, 1, network_wave_background(context_.draw), network_canvas_);
    wave_canvas_->setObjectName("network_wave");
    wave_canvas_->setMinimumSize(1, 1);
    // Mouse events pass through to the network canvas, so hovering or clicking over the wave still
    // reaches the card's handlers.
    wave_canvas_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The wave loops through a hundred phases: each is drawn once, then copied.
    wave_canvas_->keep_frames(WAVE_PHASES);
    place_wave();
    card_col->addWidget(network_canvas_);
    band->addWidget(card, 0);
    column->addLayout(band);
}

void DashboardPage::build_main_band(QWidget* page, QVBoxLayout* column) {
    auto* band = new QHBoxLayout();
    band->setSpacing(13);

    QVBoxLayout* info_col = nullptr;
    QWidget* info = card_frame(page, info_col);
    // Room for the longest value line; with the right column it fits the smallest window.
    info->setMinimumWidth(560);
    info_col->addWidget(card_label(qs(pick(context_.lang, "INFORMATIONS RAPIDES", "QUICK INFORMATION")),
                                   "CardTitle.TLabel", 10, true, info));
    info_col->addSpacing(6);
    // Read at build time on the GUI thread: the fast record starts no child process.
    try {
        dashboard_info_data_ = system_info_.fetch_system_info_fast();
    } catch (...) {
        log_exception(LogLevel::warning, "dashboard", "reading the quick information");
        dashboard_info_data_ = SystemInfo{};
    }
    quick_info_canvas_ = stretched_canvas(340, 300, context_.draw.color("card"), info);
    quick_info_canvas_->setObjectName("quick_info");
    quick_info_canvas_->on_resize = [this](int, int) { draw_dashboard_quick_info(); };
    info_col->addWidget(quick_info_canvas_);
    info_col->addStretch(1);
    band->addWidget(info, 10, Qt::AlignTop);

    auto* right = new QWidget(page);
    set_tstyle(right, "Panel.TFrame");
    right->setMinimumWidth(305);
    auto* right_col = new QVBoxLayout(right);
    right_col->setContentsMargins(0, 0, 0, 0);
    right_col->setSpacing(0);
    // The shutdown panel builds its own widget with right as its parent and sits above the
    // processes card.
    right_col->addWidget(shutdown_.build(right));
    right_col->addSpacing(13);
    QVBoxLayout* proc_col = nullptr;
    QWidget* processes = card_frame(right, proc_col);
    proc_col->addWidget(card_label(qs(pick(context_.lang, "PROCESSUS LES PLUS ACTIFS", "MOST ACTIVE PROCESSES")),
                                   "CardTitle.TLabel", 10, true, processes));
    proc_col->addSpacing(5);
    processes_canvas_ = stretched_canvas(200, 168, context_.draw.color("card"), processes);
    processes_canvas_->setObjectName("top_processes");
    processes_canvas_->on_resize = [this](int, int) { draw_top_processes(); };
    proc_col->addWidget(processes_canvas_);
    proc_col->addStretch(1);
    right_col->addWidget(processes, 1);
    // Spare width is split 10 to 4 between the information card and the right column.
    band->addWidget(right, 4);
    column->addLayout(band, 1);
}

// Gives null for a key with no card, which draw_dashboard_metric treats as nothing to draw.
CanvasView* DashboardPage::metric_canvas(const std::string& key) const {
    auto it = metric_canvases_.find(key);
    return it == metric_canvases_.end() ? nullptr : it->second.data();
}

void DashboardPage::draw_all() {
    // One copy of the figures: every card's figure and detail come from the same sample.
    const DashboardFigures figures = dashboard_.dashboard_figures();
    auto& animated = dashboard_.state().dashboard_animated_values;
    for (const auto& info : METRIC_CARDS()) {
        const std::string key(info.key);
        MetricCardValue target = metric_card_value(key, figures, context_.lang);
        // A card with no value loses its animated entry, so it is drawn without a figure instead
        // of keeping an old one.
        if (!target.value) {
            animated.erase(key);
        } else if (cards_stale_ || !animated.contains(key)) {
            animated[key] = *target.value;  // a first sample, or one never seen eased, is shown at once
        }
        // The target is stored even without a value, so the card's detail text is still drawn.
        card_targets_[key] = std::move(target);
    }
    // Cleared only after every card has jumped, so a single stale flag covers all cards.
    cards_stale_ = false;
    for (const auto& info : METRIC_CARDS()) draw_dashboard_metric(std::string(info.key));
    // Easing starts only if some card's displayed value differs from its target.
    if (!cards_reached()) start_easing();
    draw_dashboard_quick_info();
    draw_network_card();
}

// True when every card that has a value shows exactly that value; cards without a value are
// skipped, and an empty target map counts as reached.
bool DashboardPage::cards_reached() const {
    const auto& animated = dashboard_.state().dashboard_animated_values;
    for (const auto& [key, target] : card_targets_) {
        if (!target.value) continue;
        auto it = animated.find(key);
        if (it == animated.end() || it->second != *target.value) return false;
    }
    return true;
}

void DashboardPage::start_easing() {
    // A non-zero easing_timer_ means a tick is already pending, so repeated calls never stack
    // timers.
    if (easing_timer_ == 0) easing_timer_ = timers_.after(EASING_FRAME_MS, [this] { ease_cards(); });
}

void DashboardPage::ease_cards() {
    // Cleared first so this tick can arm the next one through start_easing.
    easing_timer_ = 0;
    if (!context_.window->showing("accueil")) {
        cards_stale_ = true;  // drawn at once when seen again
        return;
    }
    auto& animated = dashboard_.state().dashboard_animated_values;
    for (const auto& [key, target] : card_targets_) {
        if (!target.value) continue;
        auto it = animated.find(key);
        // ease_toward moves the displayed value one step from its current value, or from nothing,
        // toward the target. A card whose step changes nothing is neither stored nor redrawn.
        const double next = ease_toward(it == animated.end() ? std::nullopt : std::optional<double>(it->second),
                                        *target.value);
        if (it != animated.end() && it->second == next) continue;
        animated[key] = next;
        draw_dashboard_metric(key);
    }
    // The chain keeps going until every card has reached its target.
    if (!cards_reached()) start_easing();
}

void DashboardPage::draw_dashboard_metric(const std::string& key) {
    CanvasView* canvas = metric_canvas(key);
    const MetricCardInfo* info = find_metric_card(key);
    if (!canvas || !info) return;
    auto target = card_targets_.find(key);
    // A card drawn before draw_all has run, such as by a resize during construction, computes its
    // target from fresh figures here.
    if (target == card_targets_.end())
        target = card_targets_.emplace(key, metric_card_value(key, dashboard_.dashboard_figures(), context_.lang)).first;
    const auto& animated = dashboard_.state().dashboard_animated_values;
    auto it = animated.find(key);
    const std::optional<double> displayed =
        it == animated.end() ? std::nullopt : std::optional<double>(it->second);
    // An easing step that moves neither the figure nor the bar by a pixel builds nothing.
    DrawnCard now{metric_card_look(canvas->width(), displayed), target->second.detail, canvas->width(),
                  canvas->height()};
    auto drawn = drawn_cards_.find(key);
    if (drawn != drawn_cards_.end() && drawn->second.look == now.look && drawn->second.detail == now.detail &&
        drawn->second.width == now.width && drawn->second.height == now.height)
        return;
    // The drawing replaces the canvas list. It is remembered in drawn_cards_ so an identical next
    // request returns early.
    tovrin::draw_dashboard_metric(canvas->list(), context_.draw, canvas->width(), canvas->height(), *info, displayed,
                                  target->second.detail, context_.host());
    drawn_cards_[key] = std::move(now);
    canvas->redraw();
}

// The geo_text subscription is removed explicitly when the page is destroyed.
DashboardPage::~DashboardPage() { dashboard_.geo_text.unsubscribe(geo_subscription_); }

void DashboardPage::draw_dashboard_quick_info() {
    if (!quick_info_canvas_) return;
    const auto& full = system_info_.system_info_data();
    // The full collected record is used once it exists; until then, the fast record read at build
    // time is shown.
    const SystemInfo& record = full ? *full : dashboard_info_data_;
    const auto rows = quick_info_rows(record, dashboard_.dashboard_figures().ram_text, dashboard_.geo_text.get(),
                                      dashboard_.public_ip, context_.lang, context_.host());
    tovrin::draw_dashboard_quick_info(quick_info_canvas_->list(), *context_.draw.palette, quick_info_canvas_->width(),
                                      quick_info_canvas_->height(), rows);
    quick_info_canvas_->redraw();
}

NetworkCardState DashboardPage::network_state() const {
    const auto& d = dashboard_.state();
    NetworkCardState s;
    s.active = d.internet_switch_online;
    // Hover and press are both tracked by a region id, and only the "toggle" id counts here.
    s.hover = d.network_hover == std::optional<std::string>("toggle");
    s.pressed = d.network_pressed == std::optional<std::string>("toggle");
    s.phase = d.network_phase;
    return s;
}

void DashboardPage::draw_network_card() {
    if (!network_canvas_) return;
    NetworkCardState s = network_state();
    // A 62 by 22 image matching the switch's state; it is given to the canvas only when it is not
    // null.
    const QImage& image = context_.window->switch_photos()._make_switch_photo(*context_.draw.palette, 62, 22, s.active,
                                                                              s.hover, s.pressed);
    s.has_switch_image = !image.isNull();
    if (s.has_switch_image) network_canvas_->set_image("switch", image);
    // The bounds returned by the drawing are stored for hit tests and for key_point.
    dashboard_.state().network_toggle_bounds = tovrin::draw_network_card(
        network_canvas_->list(), context_.draw, network_canvas_->width(), network_canvas_->height(), s, false);
    network_canvas_->redraw();
    // The wave is redrawn after the card, so it reflects the same state.
    draw_network_wave();
}

void DashboardPage::place_wave() {
    if (!wave_canvas_ || !network_canvas_) return;
    const draw::Bounds a = network_wave_area(network_canvas_->width());
    wave_canvas_->setGeometry(static_cast<int>(a.x1), static_cast<int>(a.y1), static_cast<int>(a.x2 - a.x1),
                              static_cast<int>(a.y2 - a.y1));
    // A moved or resized strip needs a fresh picture, even of the flat wave.
    wave_flat_drawn_ = false;
}

void DashboardPage::draw_network_wave() {
    if (!wave_canvas_ || !network_canvas_) return;
    const NetworkCardState s = network_state();
    // While the switch is off, the flat wave is drawn once and later calls return early. For
    // example, the first call after switching off draws and sets the flag; the next call returns.
    if (!s.active && wave_flat_drawn_) return;
    const draw::Bounds a = network_wave_area(network_canvas_->width());
    wave_canvas_->list().clear();
    // The strip's top-left corner is passed as the origin, so the wave is drawn in the strip's own
    // coordinates.
    tovrin::draw_network_wave(wave_canvas_->list(), context_.draw, network_canvas_->width(), s, {a.x1, a.y1});
    wave_canvas_->redraw();
    wave_flat_drawn_ = !s.active;
}

void DashboardPage::animate() {
    auto& d = dashboard_.state();
    // The phase counts up on each call and wraps at 10000.
    d.network_phase = (d.network_phase + 1) % 10000;
    draw_network_wave();
}

void DashboardPage::handle_network_card_motion(double x, double y) {
    auto& d = dashboard_.state();
    // Yields "toggle" when the point is inside the stored switch bounds, and nothing otherwise,
    // including before the switch is drawn.
    const auto hit = draw::hit_test_bounds(x, y, {{"toggle", d.network_toggle_bounds}});
    if (hit) {
        network_canvas_->setCursor(Qt::PointingHandCursor);
    } else {
        network_canvas_->unsetCursor();
    }
    // The card is redrawn only when the hover state changes, not on every mouse move.
    if (hit != d.network_hover) {
        d.network_hover = hit;
        draw_network_card();
    }
}

void DashboardPage::handle_network_card_click(double x, double y) {
    auto& d = dashboard_.state();
    // Clicks outside the switch, or while an internet action is still running, are ignored.
    if (!draw::hit_test_bounds(x, y, {{"toggle", d.network_toggle_bounds}})) return;
    if (d.internet_action_in_progress) return;
    d.network_pressed = "toggle";
    // The pressed look is held for 130 ms on the page's timer scope, then cleared and redrawn.
    timers_.after(130, [this] {
        dashboard_.state().network_pressed.reset();
        draw_network_card();
    });
    // The switch action starts first; the redraw that follows shows the pressed look.
    dashboard_.press_internet_switch();
    draw_network_card();
}

void DashboardPage::draw_top_processes() {
    if (!processes_canvas_) return;
    // Rows come from the process feature's latest sample and are drawn at the canvas's current
    // size.
    tovrin::draw_top_processes(processes_canvas_->list(), context_.draw, processes_canvas_->width(),
                               processes_canvas_->height(), processes_.top_process_rows());
    processes_canvas_->redraw();
}

}  // namespace tovrin::gui
