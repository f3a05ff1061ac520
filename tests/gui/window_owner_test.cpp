// Who owns what: tool windows belong to the main window, and a dialog to the window that asked.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/app/qt_dialogs.h"
#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/tool_openers.h"

using tovrin::gui::QtDialogs;
using tovrin::testing::AppFixture;

namespace {

// Runs ask while a zero-delay timer notes the modal dialog it put up and closes it.
QWidget* parent_of_dialog_from(const std::function<void()>& ask) {
    QPointer<QWidget> parent;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = true;
        parent = modal->parentWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    ask();
    EXPECT_TRUE(seen) << "no modal dialog came up";
    return parent;
}

void make_active(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Under Wine on a loaded machine activation can take seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
}

TEST(DialogOwner, TheActiveWindowOfOursElseTheMainWindow) {
    QWidget main;
    QWidget tool(&main, Qt::Window);
    QWidget stranger;  // a top-level window the main window does not own
    main.show();
    QtDialogs dialogs(&main);
    const std::function<void()> asks[] = {
        [&] { dialogs.show_error("Tovrin", "Export failed"); },
        [&] { dialogs.show_warning("Tovrin", "Careful"); },
        [&] { dialogs.show_info("Tovrin", "Done"); },
        [&] { EXPECT_FALSE(dialogs.ask_yes_no("Tovrin", "Go on?")); },
        [&] { EXPECT_FALSE(dialogs.ask_text("Tovrin", "Name").has_value()); },
    };
    for (const auto& ask : asks) {
        make_active(&tool);
        EXPECT_EQ(parent_of_dialog_from(ask), &tool);
        make_active(&main);
        EXPECT_EQ(parent_of_dialog_from(ask), &main);
    }
    make_active(&stranger);
    EXPECT_EQ(tovrin::gui::dialog_owner(&main), &main);
    EXPECT_EQ(parent_of_dialog_from(asks[0]), &main);
    // A box over the tool window asks for the next one over itself.
    QWidget box(&tool, Qt::Dialog);
    make_active(&box);
    EXPECT_EQ(tovrin::gui::dialog_owner(&main), &box);
}

TEST(ToolWindowOwner, EveryToolWindowIsATopLevelOfTheMainWindow) {
    AppFixture f("tool_window_owner");
    tovrin::gui::GarrowApp& w = f.start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int opened = 0;
    for (const auto& [key, opener] : tovrin::gui::tool_window_openers()) {
        if (!opener) continue;
        SCOPED_TRACE(key);
        opener(w.context());
        QWidget* window = tovrin::gui::find_tool_window(w.context(), key);
        ASSERT_NE(window, nullptr);
        ++opened;
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->parentWidget(), &w);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), w.windowHandle());
    }
    EXPECT_EQ(opened, 7);
    // They still go with the rebuild.
    w.switch_theme();
    for (const auto& [key, opener] : tovrin::gui::tool_window_openers())
        if (opener) EXPECT_EQ(tovrin::gui::find_tool_window(w.context(), key), nullptr) << key;
}

}  // namespace
