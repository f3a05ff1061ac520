// The startup applications window over a fake registry and over XDG autostart folders.
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/tools/startup_manager.h"
#include "fakes/fake_registry.h"
#include "gui/app_fixture.h"
#include "gui/tool_window_test_support.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/startup_manager_window.h"
#include "gui/tools/tool_openers.h"

using tovrin::testing::AppFixture;
using tovrin::testing::press_button;
using tovrin::testing::ScopedEnv;
namespace kit = tovrin::gui;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Activer, Désactiver, Actualiser.
std::vector<kit::ToolButton*> buttons(QWidget* window) {
    // ToolButton has no meta-object of its own, so findChildren<ToolButton*> would match any widget.
    std::vector<kit::ToolButton*> found;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (auto* button = dynamic_cast<kit::ToolButton*>(child)) found.push_back(button);
    }
    return found;
}

std::vector<std::string> column(QTreeWidget* table, int c) {
    std::vector<std::string> out;
    for (int i = 0; i < table->topLevelItemCount(); ++i) out.push_back(table->topLevelItem(i)->text(c).toStdString());
    return out;
}

QString status_of(QWidget* window) { return window->findChild<QLabel*>("startup_status")->text(); }

}  // namespace

#ifndef _WIN32  // Windows always has a registry, so never the XDG folders
TEST(StartupManagerWindow, OpensOnceAndComesToTheFront) {
    AppFixture f("startup_window");
    const ScopedEnv config_home("XDG_CONFIG_HOME", f.root / "config");
    const ScopedEnv config_dirs("XDG_CONFIG_DIRS", f.root / "xdg");
    write(f.root / "config/autostart/notes.desktop", "[Desktop Entry]\nName=Notes\nExec=notes\n");
    write(f.root / "xdg/autostart/agent.desktop", "[Desktop Entry]\nName=Agent\nExec=agent --quiet\n");
    auto& app = f.start();
    app.show();
    const auto opener = tovrin::gui::tool_window_opener("__startup_manager__");
    ASSERT_TRUE(opener);
    opener(app.context());
    QCoreApplication::processEvents();  // the children of a shown window appear on the next turn
    QPointer<QWidget> window = kit::find_tool_window(app.context(), "__startup_manager__");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(), "Tovrin — Applications au démarrage");
    auto* table = window->findChild<QTreeWidget*>("startup_table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->headerItem()->text(0).toStdString(), "État");
    // The command column is 470 wide; as the last one it also takes what a wider window leaves.
    EXPECT_GE(table->columnWidth(3), 470);
    EXPECT_LE(table->columnWidth(3), table->viewport()->width());
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"Notes", "Agent"}));
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"Utilisateur", "Tous les utilisateurs"}));
    // On Linux a system entry is changed for this user only, and the status line says how.
    EXPECT_EQ(status_of(window).toStdString(),
              "2 élément(s) détecté(s). Les entrées système se désactivent pour vous seul, par "
              "une copie que «\u00a0Activer\u00a0» retire.");
    EXPECT_EQ(window->findChild<QLabel*>("tool_subtitle")->text().toStdString(),
              "Activez ou désactivez les logiciels lancés à l’ouverture de session.");

    // Asked again: a second window that reads the folders for itself; the first is left as it was.
    window->showMinimized();
    write(f.root / "config/autostart/later.desktop", "[Desktop Entry]\nName=Later\nExec=later\n");
    opener(app.context());
    QCoreApplication::processEvents();
    QWidget* second = kit::find_tool_window(app.context(), "__startup_manager__");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, window.data());
    EXPECT_EQ(kit::find_tool_windows(app.context(), "__startup_manager__"),
              (std::vector<QWidget*>{window.data(), second}));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(column(second->findChild<QTreeWidget*>("startup_table"), 1),
              (std::vector<std::string>{"Later", "Notes", "Agent"}));
    EXPECT_EQ(table->topLevelItemCount(), 2);  // the first one is not listed again

    // "Actualiser" reads the folders again.
    press_button(buttons(window)[2]);
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"Later", "Notes", "Agent"}));

    // Disabling the system entry writes the program's marked copy, never the system file; the
    // row stays the system's entry, its tooltip saying what it rests on.
    const fs::path copy = f.root / "config/autostart/agent.desktop";
    table->setCurrentItem(table->topLevelItem(2));
    press_button(buttons(window)[1]);
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"Later", "Notes", "Agent"}));
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"Utilisateur", "Utilisateur", "Tous les utilisateurs"}));
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Activé", "Activé", "Désactivé"}));
    EXPECT_EQ(table->topLevelItem(2)->toolTip(0).toStdString(),
              "Désactivée pour vous seul par une copie dans votre dossier autostart ; «\u00a0Activer\u00a0» la retire.");
    EXPECT_TRUE(table->topLevelItem(0)->toolTip(0).isEmpty());
    ASSERT_TRUE(fs::exists(copy));
    std::ifstream system_file(f.root / "xdg/autostart/agent.desktop");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(system_file), {}),
              "[Desktop Entry]\nName=Agent\nExec=agent --quiet\n");

    // "Activer" takes the copy away, so the system file is read again as it is.
    table->setCurrentItem(table->topLevelItem(2));
    press_button(buttons(window)[0]);
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Activé", "Activé", "Activé"}));
    EXPECT_TRUE(table->topLevelItem(2)->toolTip(0).isEmpty());
    EXPECT_TRUE(f.dialogs->shown.empty());
}
#endif

TEST(StartupManagerWindow, DisablesARunEntryAndAnswersForTheMachine) {
    AppFixture f("startup_window_reg");
    tovrin::extra_tools::StartupPlaces places;
    places.windows.user_folder = tovrin::extra_tools::startup_folder_under(f.root / "appdata");
    places.windows.all_users_folder = tovrin::extra_tools::startup_folder_under(f.root / "programdata");
    f.startup_places = places;
    auto registry = std::make_shared<tovrin::testing::FakeRegistry>();
    const std::string run(tovrin::extra_tools::RUN_KEY);
    registry->set(run, "Synchro", std::string("C:\\sync.exe"), tovrin::RegistryHive::current_user)
        .set(run, "Vendor", std::string("C:\\vendor.exe"), tovrin::RegistryHive::local_machine);
    write(tovrin::extra_tools::startup_folder_under(f.root / "appdata") / "App.lnk", "x");
    f.registry = registry;
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_startup_manager(app.context());
    QCoreApplication::processEvents();
    auto* table = window->findChild<QTreeWidget*>("startup_table");
    ASSERT_EQ(column(table, 1), (std::vector<std::string>{"Synchro", "Vendor", "App"}));
    EXPECT_EQ(status_of(window).toStdString(), "3 élément(s) détecté(s). Les entrées système restent en lecture seule.");
    // The subtitle follows the system the program runs on, not the store it reads.
    EXPECT_EQ(window->findChild<QLabel*>("tool_subtitle")->text().toStdString(),
              std::string(tovrin::extra_tools::startup_subtitle(tovrin::platform::host())));

    table->setCurrentItem(table->topLevelItem(0));
    press_button(buttons(window)[1]);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Activé", "Activé", "Désactivé"}));
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"Vendor", "App", "Synchro"}));
    EXPECT_FALSE(registry->value(tovrin::RegistryHive::current_user, run, "Synchro", tovrin::RegistryView::view_64));

    table->setCurrentItem(table->topLevelItem(0));
    press_button(buttons(window)[1]);
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].message, "Cette entrée système nécessite les droits administrateur.");

    // Nothing selected: the buttons do nothing.
    table->clearSelection();
    press_button(buttons(window)[0]);
    EXPECT_EQ(f.dialogs->shown.size(), 1u);
}

// Screenshot for a human to look at, with this machine's own entries: TOVRIN_SHOT_DIR=folder.
TEST(StartupManagerWindow, Screenshot) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    AppFixture f("startup_shot");
    auto& app = f.start();
    QWidget* window = tovrin::gui::open_startup_manager(app.context());
    auto* table = window->findChild<QTreeWidget*>("startup_table");
    if (table->topLevelItemCount() > 0) table->setCurrentItem(table->topLevelItem(0));
    f.advance(0);  // grown to its content
    EXPECT_TRUE(window->grab().save(QString::fromStdString(std::string(dir) + "/startup_manager.png")));
}
