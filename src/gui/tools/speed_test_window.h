#pragma once
// The Internet speed test window: three value cards, a progress bar, the status line and
// the start button; one worker runs the whole measurement and reports each step.
#include <QWidget>

#include "core/tools/speed_test.h"
#include "gui/app/page_context.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace tovrin::gui {

class ToolButton;

inline constexpr const char* SPEED_TEST_KIND = "__speed_test__";

class SpeedTestPanel final : public QWidget {
public:
    SpeedTestPanel(const PageContext& ctx, QWidget* parent);
    // The whole measurement on one worker; each step reaches the panel while it is open.
    void start();
    const tovrin::extra_tools::SpeedTestView& view() const { return view_; }

private:
    static QLabel* value_card(QWidget* parent, QHBoxLayout* row, const char* label, const char* name);
    void shown(const tovrin::extra_tools::SpeedTestShow& show);
    void finished(const tovrin::extra_tools::SpeedTestFinish& end);
    void render();

    PageContext ctx_;
    tovrin::extra_tools::SpeedTestView view_;
    QLabel* ping_ = nullptr;
    QLabel* download_ = nullptr;
    QLabel* upload_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    ToolButton* button_ = nullptr;
};

// Shows the window (one at a time); the test starts only on its button. Returns at once.
QWidget* open_speed_test(const PageContext& ctx);

}  // namespace tovrin::gui
