/*
 * Builds the Processes page on the given frame and keeps its widgets in step with ProcessFeature,
 * which holds the rows, sort, filter, selection and actions. The constructor lays out a title bar
 * with a refresh button, a row of metric canvases, the search box, a no-match line, the table card
 * and the details card. It then subscribes to the feature's table_shown, sample_applied and
 * details_arrived notifiers, so redraws follow the feature's events. User input flows the other
 * way: typing sets the filter and reapplies it, header clicks sort through the feature, and a
 * selection stores selected_process and asks for its details asynchronously. Event filters that
 * call back into the page are recorded in hooks_ and deleted by the destructor.
 */
#include "gui/processes/processes_page.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/app/workers.h"
#include "core/processes/process_drawing.h"
#include "core/ports/open_failure.h"
#include "core/processes/process_feature.h"
#include "core/text/strings.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/processes/process_actions.h"
#include "gui/processes/process_table_model.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

namespace {

// Focus and pointer events of the search box and the table, handed to the page.
class EventHook final : public QObject {
public:
    // The parent owns the hook, and the handler's return value becomes the filter's result; every
    // handler in this file returns false, so the watched widget still gets each event.
    EventHook(QObject* parent, std::function<bool(QEvent*)> handle) : QObject(parent), handle_(std::move(handle)) {}
    bool eventFilter(QObject*, QEvent* event) override { return handle_(event); }

private:
    std::function<bool(QEvent*)> handle_;
};

}  // namespace

// The frame becomes the page's parent widget; the returned object holds only pointers to the
// widgets built on it.
std::unique_ptr<Page> build_processes_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<ProcessesPage>(context, frame);
}

ProcessesPage::ProcessesPage(const PageContext& context, QWidget* page)
    : context_(context), feature_(context.feature<ProcessFeature>()) {
    const DrawContext& ctx = context_.draw;
    auto* column = new QVBoxLayout(page);
    // The frame's margins move onto the layout and the frame's own margins are zeroed, so the
    // padding is applied once.
    column->setContentsMargins(page->contentsMargins());
    page->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title_bar = new QWidget(page);
    set_tstyle(title_bar, "Panel.TFrame");
    auto* title_row = new QHBoxLayout(title_bar);
    title_row->setContentsMargins(0, 0, 5, 0);
    title_row->addWidget(card_label(qs(context_.t("running_processes")), "PanelText.TLabel", 12, true, title_bar));
    title_row->addStretch(1);
    // Clicking reloads the processes through the feature; the new rows come back through
    // table_shown and render_process_table.
    auto* refresh = _soft_button(
        title_bar, *context_.workers, *ctx.palette, context_.t("refresh"), ctx.color("accent"),
        [this] { feature_.load_processes(); }, 96, 28, ctx.color("panel"));
    refresh->setObjectName("process_refresh");
    refresh->setFixedSize(96, 28);
    title_row->addWidget(refresh);
    column->addSpacing(4);
    column->addWidget(title_bar);

    column->addSpacing(4);
    auto* cards = new QGridLayout();
    cards->setHorizontalSpacing(3);
    cards->setContentsMargins(0, 0, 0, 0);
    int col = 0;
    // Each metric key gets its own canvas in its own column with equal stretch, so the cards share
    // the width evenly; the key is captured by value, so a resize redraws only that card.
    for (auto key_view : PROCESS_METRIC_KEYS()) {
        const std::string key(key_view);
        auto* canvas = stretched_canvas(120, 46, ctx.color("panel"), page);
        canvas->setObjectName(qs("process_metric_" + key));
        canvas->on_resize = [this, key](int, int) { draw_process_metric_card(key); };
        // metric_card looks canvases up here and returns null for a key that was never added.
        cards_[key] = canvas;
        cards->addWidget(canvas, 0, col);
        cards->setColumnStretch(col++, 1);
    }
    column->addLayout(cards);

    column->addSpacing(4);
    search_ = new QLineEdit(page);
    search_->setObjectName("process_search");
    // The filter only watches focus changes and returns false, so the line edit still handles
    // focus itself; hook records the filter so the destructor can remove it.
    search_->installEventFilter(hook(new EventHook(search_, [this](QEvent* e) {
        if (e->type() == QEvent::FocusIn) search_focus(true);
        if (e->type() == QEvent::FocusOut) search_focus(false);
        return false;
    })));
    // The placeholder text is set before textChanged is connected, so it never reaches the filter;
    // search_focus(false) then only applies the muted, unfocused style.
    is_placeholder_ = true;
    search_->setText(qs(context_.t("process_search")));
    search_focus(false);
    // Every edit re-filters the table; because search_ is the context object, the connection goes
    // away with the box.
    QObject::connect(search_, &QLineEdit::textChanged, search_, [this] { search_changed(); });
    search_->setAccessibleName(qs(pick(context_.lang, "Rechercher un processus", "Search processes")));
    // Ctrl+F from anywhere in the window while this page shows.
    auto* find = new QShortcut(QKeySequence::Find, page);
    // WindowShortcut makes Ctrl+F fire wherever the focus is in the window; focus_search ignores
    // it while the box is not visible.
    find->setContext(Qt::WindowShortcut);
    QObject::connect(find, &QShortcut::activated, search_, [this] { focus_search(); });
    column->addWidget(search_);
    // The box starts on its placeholder: nothing is filtered out.
    feature_.set_process_filter({});

    // Said in words when the search leaves no row, instead of an empty table.
    no_match_ = card_label({}, "PanelText.TLabel", 9, false, page);
    // The line stays hidden until render_process_table finds an empty result for a real search.
    no_match_->setObjectName("process_no_match");
    no_match_->hide();
    column->addSpacing(4);
    column->addWidget(no_match_);

    column->addSpacing(4);
    auto* main = new QHBoxLayout();
    main->setSpacing(12);
    // Stretch factors 5 and 2 give the table five sevenths of the spare width and the details two
    // sevenths.
    main->addWidget(build_table(page), 5);
    main->addWidget(build_details(page), 2);
    // Stretch 1 lets the table and details row take all the height left below the search box.
    column->addLayout(main, 1);

    // The feature decides the order and filtering of the rows; the page only shows what
    // table_shown hands it.
    table_subscription_ =
        feature_.table_shown.subscribe([this](const std::vector<ProcessRow>& rows) { render_process_table(rows); });
    sample_subscription_ = feature_.sample_applied.subscribe([this] {
        draw_process_metric_cards();
        draw_process_history();
        draw_process_details();  // the selection may have ended
    });
    // The PID carried by the notifier is ignored, because the redraw reads the cached details of
    // the current selection; details that arrive for an older selection just repaint the current
    // one.
    details_subscription_ = feature_.details_arrived.subscribe([this](long long) { draw_process_details(); });

    // The page starts with no selection, so the first draws below show the no-selection state of
    // the details and the buttons.
    feature_.selected_process.reset();
    draw_process_details();
    draw_process_metric_cards();
    draw_process_history();
    // After a rebuild the kept rows show at once.
    QPointer<QTreeView> table = table_;
    // The QPointer guard skips the call if the table is already gone; the filter is reapplied only
    // when the feature already holds rows, which pushes them through table_shown into the new
    // table.
    context_.workers->after(20, [this, table] {
        if (table && !feature_.process_rows().empty()) feature_.apply_process_filter();
    });
}

// The widgets outlive the page object (a rebuild deletes the page first): a focused search box
// losing its focus as it goes must not call back into a page that is gone.
ProcessesPage::~ProcessesPage() {
    // h.data() is null when Qt has already deleted the filter along with its parent widget, and
    // deleting a null pointer does nothing.
    for (const auto& h : hooks_) delete h.data();
}

QObject* ProcessesPage::hook(QObject* filter) {
    // The filter is stored as a guarded pointer and returned unchanged, so the call can be nested
    // inside installEventFilter.
    hooks_.emplace_back(filter);
    return filter;
}

QWidget* ProcessesPage::build_table(QWidget* parent) {
    const DrawContext& ctx = context_.draw;
    auto* card = new QWidget(parent);
    set_tstyle(card, "Card.TFrame");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    // The order of these eight headings must match PROCESS_COLUMNS and the value indices read in
    // selected_process_from_table: 0 icon, 1 name, 5 PID and 7 status.
    std::array<QString, 8> headings = {"Icone",
                                       "Nom",
                                       "CPU %",
                                       "RAM",
                                       "GPU %",
                                       "PID",
                                       qs(context_.t("process_publisher")),
                                       qs(context_.t("process_status"))};
    table_ = new QTreeView(card);
    table_->setObjectName("process_table");
    // Only column 2 (CPU %) gets a tooltip; the other entries stay empty.
    std::array<QString, 8> tooltips;
    tooltips[2] = qs(process_cpu_heading_tooltip(context_.lang));
    model_ = new ProcessTableModel(*ctx.palette, headings, table_, tooltips);
    table_->setModel(model_);
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setItemsExpandable(false);
    table_->setAllColumnsShowFocus(true);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMouseTracking(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // 24 * 13 gives a minimum height of 312 pixels.
    table_->setMinimumHeight(24 * 13);
    auto* header = table_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setMinimumSectionSize(44);
    header->setSectionsMovable(false);
    // The loop index is the header section number; each column's width and its stretch or
    // interactive resize mode come from PROCESS_COLUMNS.
    for (std::size_t i = 0; i < PROCESS_COLUMNS().size(); ++i) {
        const auto& c = PROCESS_COLUMNS()[i];
        header->resizeSection(static_cast<int>(i), c.width);
        header->setSectionResizeMode(static_cast<int>(i), c.stretches ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    header->setSortIndicatorShown(true);
    QObject::connect(header, &QHeaderView::sectionClicked, table_, [this](int section) {
        // The check limits the section to 0..7, the eight columns; the feature sorts by that
        // column's key and keeps the direction in its own sort state.
        if (section >= 0 && section < 8) feature_.sort_processes(PROCESS_COLUMNS()[static_cast<std::size_t>(section)].key);
        show_sort_indicator();
    });
    show_sort_indicator();
    // Each selection change, whether from a click, the keyboard or render_process_table, goes
    // through on_process_selected.
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, table_,
                     [this] { on_process_selected(); });
    QObject::connect(table_, &QTreeView::customContextMenuRequested, table_,
                     [this](const QPoint& pos) { show_process_menu(pos); });
    // Mouse events arrive at the viewport rather than the view, so the filter goes there;
    // MouseMove marks the row under the pointer, or none off the rows, and Leave clears the mark.
    // This relies on the mouse tracking set above.
    table_->viewport()->installEventFilter(hook(new EventHook(table_, [this](QEvent* e) {
        if (e->type() == QEvent::MouseMove) {
            const QModelIndex index = table_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            model_->set_hover(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
        } else if (e->type() == QEvent::Leave) {
            model_->set_hover(std::nullopt);
        }
        return false;
    })));
    row->addWidget(table_, 1);

    // The custom scrollbar stands beside the table in the same row and is bound to the table's
    // vertical view.
    auto* bar = new ModernVerticalScrollbar(card, *ctx.palette, vertical_view_command(table_), ctx.color("card"));
    follow_vertical_view(bar, table_);
    row->addWidget(bar);

    // The menu's action object names double as the keys for ProcessActionStates in
    // show_process_menu, so they must match the keys of the detail buttons.
    menu_ = new QMenu(table_);
    menu_->setObjectName("process_menu");
    menu_->setTearOffEnabled(false);
    // The stylesheet is built from the current palette, so a rebuilt page takes the new colors; a
    // selected item shows white text on the accent color.
    menu_->setStyleSheet(qs("QMenu { background-color: " + ctx.color("card") + "; color: " + ctx.color("text") +
                            "; } QMenu::item:selected { background-color: " + ctx.color("accent") +
                            "; color: #ffffff; } QMenu::item:disabled { color: " + ctx.color("muted") + "; }"));
    menu_->addAction(qs(context_.t("process_stop")), [this] { feature_.kill_selected_process(); })
        ->setObjectName("stop");
    menu_->addAction(qs(context_.t("process_suspend")), [this] { feature_.suspend_selected_process(); })
        ->setObjectName("suspend");
    menu_->addAction(qs(context_.t("process_resume")), [this] { feature_.resume_selected_process(); })
        ->setObjectName("resume");
    menu_->addSeparator();
    menu_->addAction(qs(context_.t("process_open_folder")), [this] { open_selected_folder(); })
        ->setObjectName("open_folder");
    menu_->addAction(qs(context_.t("process_copy_path")), [this] { copy_selected_process_path(); })
        ->setObjectName("copy_path");
    return card;
}

QWidget* ProcessesPage::build_details(QWidget* parent) {
    const DrawContext& ctx = context_.draw;
    auto* card = new QWidget(parent);
    set_tstyle(card, "Card.TFrame");
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(7, 7, 7, 7);
    col->setSpacing(0);
    col->addWidget(card_label(qs(context_.t("process_details")), "CardTitle.TLabel", 11, true, card));
    col->addSpacing(4);
    // The details canvas redraws at each resize, so its drawing always fits its current size.
    details_canvas_ = stretched_canvas(260, 220, ctx.color("card"), card);
    details_canvas_->setObjectName("process_details");
    details_canvas_->on_resize = [this](int, int) { draw_process_details(); };
    col->addWidget(details_canvas_);
    col->addSpacing(5);

    auto* actions = new QGridLayout();
    actions->setSpacing(6);
    actions->setColumnStretch(0, 1);
    // key names the button and is looked up in ProcessActionStates; text is a translation key;
    // color is a palette name; row and column give the grid cell.
    struct Action {
        const char* key;
        const char* text;
        const char* color;
        int row, column;
        std::function<void()> run;
    };
    // Row 0 holds stop, suspend and resume in columns 1 to 3, and row 1 holds open_folder and
    // copy_path in columns 2 and 3; the stretched column 0 pushes every button to the right.
    const Action list[] = {
        {"stop", "process_stop", "danger", 0, 1, [this] { feature_.kill_selected_process(); }},
        {"suspend", "process_suspend", "line", 0, 2, [this] { feature_.suspend_selected_process(); }},
        {"resume", "process_resume", "good", 0, 3, [this] { feature_.resume_selected_process(); }},
        {"open_folder", "process_open_folder", "accent", 1, 2, [this] { open_selected_folder(); }},
        {"copy_path", "process_copy_path", "line", 1, 3, [this] { copy_selected_process_path(); }},
    };
    for (const auto& a : list) {
        // A run may change what applies (a suspend makes resume the one offered).
        auto run = [this, run = a.run] {
            run();
            update_action_buttons();
        };
        auto* button = _soft_button(card, *context_.workers, *ctx.palette, context_.t(a.text), ctx.color(a.color),
                                    run, 102, 26, ctx.color("card"));
        button->setObjectName(qs(std::string("process_action_") + a.key));
        button->setFixedSize(102, 26);
        // buttons_ uses the same keys, and action_button and update_action_buttons read it.
        buttons_[a.key] = button;
        actions->addWidget(button, a.row, a.column);
    }
    col->addLayout(actions);
    // The buttons get their enabled and dimmed state at once, before any selection exists.
    update_action_buttons();
    col->addSpacing(8);
    col->addWidget(card_label(qs(context_.t("process_history")), "CardTitle.TLabel", 10, true, card));
    col->addSpacing(4);
    // The history canvas expands and takes stretch 1, so it absorbs the extra height of the
    // details card; its minimum height is 104.
    history_canvas_ = new CanvasView(240, 104, ctx.color("card"), card);
    history_canvas_->setObjectName("process_history");
    history_canvas_->setMinimumHeight(104);
    history_canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    history_canvas_->on_resize = [this](int, int) { draw_process_history(); };
    col->addWidget(history_canvas_, 1);
    return card;
}

void ProcessesPage::search_focus(bool in) {
    if (!search_) return;
    const DrawContext& ctx = context_.draw;
    if (in && is_placeholder_) {
        is_placeholder_ = false;
        // Signals are blocked so that clearing the placeholder does not run the filter; the box
        // empties without the table changing.
        search_->blockSignals(true);
        search_->clear();
        search_->blockSignals(false);
    } else if (!in && search_->text().trimmed().isEmpty()) {
        is_placeholder_ = true;
        // Example: the user types "  " and leaves the box; the trimmed text is empty, so the
        // placeholder returns. search_changed is called explicitly because the blocked setText
        // fires nothing, and with is_placeholder_ set it clears the filter.
        search_->blockSignals(true);
        search_->setText(qs(context_.t("process_search")));
        search_->blockSignals(false);
        search_changed();
    }
    // Placeholder text is drawn in the muted color, and the border uses the accent color only
    // while the box has focus.
    search_->setStyleSheet(qs("QLineEdit { background-color: " + ctx.color("input") + "; color: " +
                              ctx.color(is_placeholder_ ? "muted" : "text") + "; border: 1px solid " +
                              ctx.color(in ? "accent" : "line") + "; padding: 4px 4px; font-size: 9pt; }"));
}

void ProcessesPage::focus_search() {
    // The box is not visible while the page is hidden, so the shortcut does nothing then.
    if (!search_ || !search_->isVisible()) return;
    search_->setFocus(Qt::ShortcutFocusReason);
    // The whole text is selected so that typing replaces the previous query.
    search_->selectAll();
}

void ProcessesPage::show_sort_indicator() {
    if (!table_) return;
    // The header's own flip on a click is overruled: the feature's sort state is what the rows follow.
    const ProcessSortState& sort = feature_.sort_state();
    const auto& columns = PROCESS_COLUMNS();
    // section stays -1 when no column has the feature's sort key.
    int section = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].key == sort.process_sort_column) section = static_cast<int>(i);
    table_->header()->setSortIndicator(section, sort.process_sort_reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ProcessesPage::search_changed() {
    // A placeholder or a missing box means an empty filter; otherwise the raw text is passed on
    // untrimmed. Applying the filter sends the result back through table_shown.
    feature_.set_process_filter(is_placeholder_ || !search_ ? std::string() : search_->text().toStdString());
    feature_.apply_process_filter();
}

CanvasView* ProcessesPage::metric_card(const std::string& key) const {
    auto it = cards_.find(key);
    // The QPointer yields null if the canvas has been deleted, just as for an unknown key.
    return it == cards_.end() ? nullptr : it->second.data();
}

CanvasView* ProcessesPage::action_button(const std::string& key) const {
    auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second.data();
}

std::string no_process_match_text(Language lang, std::string_view search) {
    // The search is trimmed before it is quoted; for example, "  svc " gives "No process matches
    // “svc”.".
    const std::string text = trim(std::string(search));
    return lang == Language::fr ? "Aucun processus ne correspond à « " + text + " »."
                                : "No process matches \u201c" + text + "\u201d.";
}

void ProcessesPage::render_process_table(const std::vector<ProcessRow>& rows) {
    if (!table_) return;
    if (no_match_) {
        // The line appears only when the rows are empty and a real, non-blank query is in the box;
        // an empty table with no query shows no message.
        const bool searching = !is_placeholder_ && search_ && !search_->text().trimmed().isEmpty();
        const bool none = rows.empty() && searching;
        if (none) no_match_->setText(qs(no_process_match_text(context_.lang, search_->text().toStdString())));
        no_match_->setVisible(none);
    }
    // The PID is taken from the feature, not from the view, so the selection can be restored after
    // set_rows, where that PID may sit at a new row index.
    const std::optional<long long> remembered =
        feature_.selected_process ? std::optional<long long>(feature_.selected_process->pid) : std::nullopt;
    model_->set_rows(rows);
    if (!remembered) return;
    const int row = model_->row_of(*remembered);
    // A negative row means the process is gone or filtered out; the view then shows no selection,
    // while the feature keeps selected_process.
    if (row < 0) return;
    const QModelIndex index = model_->index(row, 0);
    // A selection that changes here fires selectionChanged, so on_process_selected runs again and
    // takes the fresh row from the feature.
    table_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection that was just made.
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    table_->setFocus();
}

std::optional<ProcessRow> ProcessesPage::selected_process_from_table() const {
    if (!table_) return std::nullopt;
    const auto selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    const int index = selected.first().row();
    // row_at fails for an index outside the model's rows, so nothing is returned.
    if (!model_->row_at(index)) return std::nullopt;
    const auto& values = model_->values(index);
    bool ok = false;
    // The PID is read from the text of column 5; text that does not parse as a number gives no
    // selection.
    const long long pid = values[5].toLongLong(&ok);
    if (!ok) return std::nullopt;
    // The feature's full row for that PID is preferred; the fallback is built from the shown icon,
    // name and status, with "-" as the publisher.
    for (const auto& r : feature_.process_rows())
        if (r.pid == pid) return r;
    ProcessRow minimal;
    minimal.pid = pid;
    minimal.name = values[1].toStdString();
    minimal.icon = values[0].toStdString();
    minimal.state = values[7].toStdString();
    minimal.publisher = "-";
    return minimal;
}

void ProcessesPage::on_process_selected() {
    auto row = selected_process_from_table();
    // An empty selection leaves the feature's selected_process as it was.
    if (!row) return;
    const long long pid = row->pid;
    feature_.selected_process = std::move(row);
    // The details are drawn first from whatever is cached, then requested; their arrival fires
    // details_arrived, which draws them again.
    draw_process_details();
    feature_.fetch_process_details_async(pid);
}

void ProcessesPage::show_process_menu(const QPoint& pos) {
    if (!table_ || !menu_) return;
    const QModelIndex index = table_->indexAt(pos);
    if (!index.isValid()) return;
    // A right-click first selects the row under the pointer, so the menu acts on that process; a
    // click off the rows shows no menu.
    table_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const ProcessActionStates states = action_states();
    for (QAction* action : menu_->actions())
        if (!action->isSeparator()) action->setEnabled(states.enabled(action->objectName().toStdString()));
    // The click position is in viewport coordinates, so it is mapped to global coordinates from
    // the viewport.
    menu_->popup(table_->viewport()->mapToGlobal(pos));
}

void ProcessesPage::open_selected_folder() {
    // The feature returns true when the folder was shown; otherwise a warning is shown, if there
    // are dialogs, with host-specific text.
    if (feature_.open_selected_process_folder()) return;
    if (context_.dialogs)
        context_.dialogs->show_warning(open_failure_title(context_.lang),
                                       open_failure_text(context_.lang, context_.host(), OpenTarget::folder));
}

void ProcessesPage::copy_selected_process_path() {
    const std::string path = feature_.selected_process_path();
    // With no path for the selection, the clipboard is left untouched.
    if (path.empty()) return;
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(qs(path));
}

void ProcessesPage::draw_process_metric_cards() {
    for (auto key : PROCESS_METRIC_KEYS()) draw_process_metric_card(std::string(key));
}

void ProcessesPage::draw_process_metric_card(const std::string& key) {
    CanvasView* canvas = metric_card(key);
    if (!canvas) return;
    // A metric missing from the feature's values is drawn as 0.0.
    const auto values = feature_.process_metric_values();
    auto it = values.find(key);
    tovrin::draw_process_metric_card(canvas->list(), context_.draw, canvas->width(), canvas->height(), key,
                                     it == values.end() ? 0.0 : it->second);
    // The display list is filled first, and then the canvas is repainted from it.
    canvas->redraw();
}

void ProcessesPage::draw_process_history() {
    if (!history_canvas_) return;
    tovrin::draw_process_history(history_canvas_->list(), context_.draw, history_canvas_->width(),
                                 history_canvas_->height(), feature_.metric_history());
    history_canvas_->redraw();
}

ProcessActionStates ProcessesPage::action_states() const {
    // The states derive from three facts: whether a process is selected, whether it is suspended,
    // and whether its path is known.
    return process_action_states({feature_.selected_process.has_value(), feature_.selected_process_suspended(),
                                  !feature_.selected_process_path().empty()});
}

void ProcessesPage::update_action_buttons() {
    const ProcessActionStates states = action_states();
    for (auto& [key, button] : buttons_) {
        if (!button) continue;
        const bool on = states.enabled(key);
        // Buttons already in the right state are skipped: an enabled one that is still enabled, or
        // a disabled one that already has its dimming effect. On the first call a disabled button
        // has no effect yet, so it gets dimmed.
        if (button->isEnabled() == on && (on || button->graphicsEffect())) continue;
        button->setEnabled(on);
        button->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (on) {
            // Setting a null effect removes the dimming from a button that becomes enabled again.
            button->setGraphicsEffect(nullptr);
        } else {
            auto* dim = new QGraphicsOpacityEffect(button);
            // A disabled button is drawn at 45% opacity, and its cursor becomes an arrow.
            dim->setOpacity(0.45);
            button->setGraphicsEffect(dim);
        }
    }
}

void ProcessesPage::draw_process_details() {
    // Every change of the selection, its state or its details ends here.
    update_action_buttons();
    if (!details_canvas_) return;
    const auto& selected = feature_.selected_process;
    // Without details cached for the selected PID, default ProcessDetails are drawn until the
    // details arrive.
    const ProcessDetails* cached = selected ? feature_.cached_details(selected->pid) : nullptr;
    tovrin::draw_process_details(details_canvas_->list(), context_.draw, details_canvas_->width(),
                                 details_canvas_->height(), selected, cached ? *cached : ProcessDetails{});
    details_canvas_->redraw();
}

}  // namespace tovrin::gui
