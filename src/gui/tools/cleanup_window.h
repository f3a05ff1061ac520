#pragma once
// The cleanup window: the Recycle Bin (Linux: the Trash), the temporary folder and the
// cookie databases of the browsers found, each as ticked, after a confirmation; the work runs
// on a worker and ends with the count of deleted items. Where each choice acts comes from
// the platform (AppServices::cleanup).
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "core/tools/cleanup.h"
#include "gui/app/page_context.h"

class QCheckBox;
class QLabel;

namespace tovrin::gui {

inline constexpr const char* CLEANUP_KIND = "__cleanup__";

class CleanupPanel final : public QWidget {
public:
    CleanupPanel(const PageContext& ctx, QWidget* parent);
    // After a confirmation, the ticked choices on a worker.
    void clean();

private:
    tovrin::extra_tools::CleanupChoices choices() const;

    PageContext ctx_;
    QCheckBox* recycle_ = nullptr;
    QCheckBox* temp_ = nullptr;
    std::vector<std::pair<std::string, QCheckBox*>> browsers_;
    QLabel* status_ = nullptr;
};

// Shows the window over the main window (an open one comes to the front) and returns it.
QWidget* open_cleanup_tool(const PageContext& ctx);

}  // namespace tovrin::gui
