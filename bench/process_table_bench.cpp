// Cost on the GUI thread of a table refresh: filter and sort 600 rows, put the first 500 in
// the model and paint the view (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include "core/look/palette.h"
#include "core/processes/process_view.h"
#include "gui/processes/process_table_model.h"

namespace {

std::vector<tovrin::ProcessRow> rows(int count) {
    std::vector<tovrin::ProcessRow> out;
    for (int i = 0; i < count; ++i) {
        // Multiplying by 7919 modulo count scatters the names, so rows are not already in name
        // order: for count 600, i = 1 gives proc119.exe.
        auto r = tovrin::make_process_row({"proc" + std::to_string(i * 7919 % count) + ".exe", 100 + i,
                                           4096.0 * (i * 31 % 977), std::nullopt, 0},
                                          tovrin::Language::fr);
        // Loads from 0.0 to 10.0, for example i = 1 gives 13 / 10 = 1.3.
        r.cpu = (i * 13 % 101) / 10.0;
        out.push_back(std::move(r));
    }
    return out;
}

void BM_ProcessTableRefresh(benchmark::State& state) {
    // Must be set before the QApplication is built, since the platform plugin is chosen when it
    // starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "process_table_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::array<QString, 8> headings = {"Icone", "Nom", "CPU %", "RAM", "GPU %", "PID", "Éditeur", "État"};
    QTreeView view;
    // Parented to the view, which deletes it.
    auto* model = new tovrin::gui::ProcessTableModel(tovrin::DARK_COLORS, headings, &view);
    view.setModel(model);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.resize(1100, 620);
    view.show();
    const auto all = rows(600);
    tovrin::ProcessSortState sort;
    int flip = 0;
    for (auto _ : state) {
        // Alternating between cpu and ram (cpu on odd rounds) makes every round re-sort instead of
        // finding the order already in place.
        sort.sort_processes((++flip % 2) ? "cpu" : "ram");
        model->set_rows(tovrin::filtered_sorted_rows(all, "", sort));
        // repaint paints at once, so the painting falls inside the timed iteration instead of
        // waiting for an event loop that never runs here.
        view.viewport()->repaint();
    }
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_ProcessTableRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
