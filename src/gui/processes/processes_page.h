#pragma once
// The Processes page: six metric cards, the search box, the process table with its menu, and
// the details panel with its actions and history chart. Widgets only; the rows, sort, filter,
// selection and actions live on ProcessFeature.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/language.h"
#include "core/app/notifier.h"
#include "core/processes/process_rows.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

class QWidget;

namespace tovrin {
class ProcessFeature;
}

namespace tovrin::gui {

class CanvasView;
class ProcessTableModel;
struct ProcessActionStates;

class ProcessesPage final : public Page {
public:
    ProcessesPage(const PageContext& context, QWidget* page);
    ~ProcessesPage() override;

    void render_process_table(const std::vector<ProcessRow>& rows);
    void draw_process_metric_cards();
    void draw_process_metric_card(const std::string& key);
    void draw_process_history();
    void draw_process_details();

    // The table's selection as a row: the sample's row of the selected PID, else one made of
    // the shown texts; none without a selection.
    std::optional<ProcessRow> selected_process_from_table() const;
    void on_process_selected();
    void show_process_menu(const QPoint& pos);
    void copy_selected_process_path();
    // Ctrl+F: the search box takes the focus, its text selected; only while the page shows.
    void focus_search();
    // Shows the selection's folder, or says what is missing when nothing could.
    void open_selected_folder();

    QTreeView* table() const { return table_; }
    ProcessTableModel* model() const { return model_; }
    QLineEdit* search_entry() const { return search_; }
    // The line shown instead of an empty table when the search matches nothing.
    QLabel* no_match_line() const { return no_match_; }
    bool search_is_placeholder() const { return is_placeholder_; }
    QMenu* menu() const { return menu_; }
    CanvasView* metric_card(const std::string& key) const;
    CanvasView* details_canvas() const { return details_canvas_; }
    CanvasView* history_canvas() const { return history_canvas_; }
    CanvasView* action_button(const std::string& key) const;
    // What the buttons and the menu offer for the selection now.
    ProcessActionStates action_states() const;

private:
    QWidget* build_table(QWidget* parent);
    QWidget* build_details(QWidget* parent);
    void search_focus(bool in);
    void search_changed();
    void show_sort_indicator();
    void update_action_buttons();

    PageContext context_;
    ProcessFeature& feature_;
    QPointer<QTreeView> table_;
    ProcessTableModel* model_ = nullptr;
    QPointer<QLineEdit> search_;
    // The event filters that call back into this page, removed with it.
    std::vector<QPointer<QObject>> hooks_;
    QObject* hook(QObject* filter);
    bool is_placeholder_ = true;
    QPointer<QLabel> no_match_;
    QPointer<QMenu> menu_;
    std::map<std::string, QPointer<CanvasView>> cards_;
    std::map<std::string, QPointer<CanvasView>> buttons_;
    QPointer<CanvasView> details_canvas_;
    QPointer<CanvasView> history_canvas_;
    Notifier<std::vector<ProcessRow>>::Subscription table_subscription_;
    Notifier<>::Subscription sample_subscription_;
    Notifier<long long>::Subscription details_subscription_;
};

// "Aucun processus ne correspond à « svc »." / "No process matches “svc”."
std::string no_process_match_text(Language lang, std::string_view search);

std::unique_ptr<Page> build_processes_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
