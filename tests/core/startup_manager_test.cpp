/*
 * Checks StartupManager over two stores. One is a Windows store built from a fake registry and two
 * startup folders; the other is an autostart store built from a user folder and a list of system
 * folders, all inside a temporary directory. Most tests fill these locations, build a manager,
 * call refresh to read them into items, then call change with a row index and the wanted state.
 * They then inspect files, registry values, the flattened rows and the dialogs shown. A refused or
 * failed change is expected to return false and show a dialog while leaving the files and values
 * it checks as they were.
 */
#include "core/tools/startup_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fakes/fake_registry.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;
using testing::FakeRegistry;
using testing::ScriptedDialogs;
using testing::TempDir;
// Short names for the hives and the 64-bit view used in the fake registry calls below.
constexpr auto HKCU = RegistryHive::current_user;
constexpr auto HKLM = RegistryHive::local_machine;
constexpr auto V64 = RegistryView::view_64;
// RUN is where running entries live; PARKED is where a disabled entry's value is moved, as the
// tests below show.
const std::string RUN(RUN_KEY);
const std::string PARKED(DISABLED_STARTUP_KEY);

// Creates any missing parent folders, then writes the bytes as given; binary mode keeps \n from
// becoming \r\n on Windows.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Reads the whole file byte for byte, so comparisons include every newline.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const std::optional<RegistryValue>& value) {
    return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "<none>";
}

// Whatever character type u8string returns, its UTF-8 bytes are copied into a std::string to
// compare with the manager's text.
std::string u8(const fs::path& p) {
    const auto s = p.u8string();
    return {s.begin(), s.end()};
}

// Keeps the fake registry and dialogs alive beside the manager, with both startup folders placed
// inside the temporary directory.
struct WindowsSetup {
    TempDir dir;
    FakeRegistry registry;
    ScriptedDialogs dialogs;
    fs::path user = dir / "user startup";
    fs::path all = dir / "all startup";

    // Both folders are created on every call, so the store finds them even when a test wrote
    // nothing into them.
    StartupManager manager() {
        fs::create_directories(user);
        fs::create_directories(all);
        return StartupManager(make_windows_startup_store(registry, {user, all}), dialogs);
    }
};

// One line per item, as scope|name|source|flags, where e or - tells editable and 1 or 0 tells
// enabled.
std::vector<std::string> rows(const StartupManager& m) {
    std::vector<std::string> out;
    for (const StartupItem& i : m.items()) {
        out.push_back(i.scope + "|" + i.name + "|" + i.source + "|" + (i.editable ? "e" : "-") + (i.enabled ? "1" : "0"));
    }
    return out;
}

// Nine registry values and five folder entries go in, and eight items come out. Skipped are the
// integer value, the unreadable value, the 32-bit view copy of Vendor, the parked Garbage and
// NoCommand entries, and the sub folder; desktop.ini is kept as a folder item.
TEST(StartupManager, ListsEveryLocationInOrderAndSkipsWhatIsNoProgram) {
    WindowsSetup s;
    s.registry.set(RUN, "Éditeur", std::string("C:\\Program Files\\É\\e.exe /min"), HKCU)
        .set(RUN, "Counter", std::uint64_t{1}, HKCU)
        .set_unreadable(RUN, "Blob", HKCU)
        .set(RUN, "Agent", std::string("C:\\agent.exe"), HKCU)
        .set(RUN, "Vendor", std::string("C:\\vendor.exe"), HKLM)
        .set(RUN, "Vendor", std::string("C:\\wrong view.exe"), HKLM, RegistryView::view_32)
        .set(PARKED, "Agent", std::string(parked_entry_json("C:\\agent-old.exe")), HKCU)
        .set(PARKED, "Garbage", std::string("not json"), HKCU)
        .set(PARKED, "NoCommand", std::string("{\"path\": \"x\"}"), HKCU);
    write(s.user / "Outil.lnk.disabled", "x");
    write(s.user / "App.lnk", "x");
    write(s.user / "desktop.ini", "hidden settings file");
    fs::create_directories(s.user / "sub folder");
    write(s.all / "Shared.lnk", "x");
    StartupManager m = s.manager();

    EXPECT_EQ(m.refresh(), "8 élément(s) détecté(s). Les entrées système restent en lecture seule.");
    // The order checked is user Run values, all-users Run values, user folder, all-users folder,
    // then parked entries. Names lose their last extension, so a disabled file keeps .lnk.
    // All-users entries are not editable.
    EXPECT_EQ(rows(m), (std::vector<std::string>{
                           "Utilisateur|Éditeur|registry|e1",
                           "Utilisateur|Agent|registry|e1",
                           "Tous les utilisateurs|Vendor|registry|-1",
                           "Utilisateur|App|folder|e1",
                           "Utilisateur|Outil.lnk|folder|e0",
                           "Utilisateur|desktop|folder|e1",
                           "Tous les utilisateurs|Shared|folder|-1",
                           // Listed twice: once running, once parked.
                           "Utilisateur|Agent|disabled_registry|e0",
                       }));
    EXPECT_EQ(m.items()[0].command, "C:\\Program Files\\É\\e.exe /min");
    EXPECT_EQ(m.items()[2].command, "C:\\vendor.exe");
    // A disabled file's command is the path of the file itself.
    EXPECT_EQ(m.items()[4].command, u8(s.user / "Outil.lnk.disabled"));
    // A parked entry's command comes from its JSON, not from the Run value of the same name.
    EXPECT_EQ(m.items()[7].command, "C:\\agent-old.exe");
}

// An absent folder and an empty path both count as nothing to list, not as an error.
TEST(StartupManager, MissingKeysAndFoldersListNothing) {
    FakeRegistry registry;
    ScriptedDialogs dialogs;
    StartupManager m(make_windows_startup_store(registry, {"/no/such/folder", {}}), dialogs);
    EXPECT_EQ(m.refresh(), "0 élément(s) détecté(s). Les entrées système restent en lecture seule.");
}

TEST(StartupManager, ParkedCopyIsOneLineJsonWithTextKept) {
    // Backslashes and quotes in the command are escaped as JSON, é is kept as is, and reading the
    // result back gives the command unchanged.
    EXPECT_EQ(parked_entry_json("C:\\Outils\\\"é\".exe"), "{\"command\": \"C:\\\\Outils\\\\\\\"é\\\".exe\"}");
    EXPECT_EQ(parked_entry_command(parked_entry_json("C:\\Outils\\\"é\".exe")), "C:\\Outils\\\"é\".exe");
    // Empty text, an array, a bare string, a non-string command and unterminated JSON all read as
    // no command.
    for (const char* bad : {"", "[]", "\"text\"", "{\"command\": 3}", "{\"command\": \"a\""}) {
        EXPECT_FALSE(parked_entry_command(bad)) << bad;
    }
}

// Disabling moves the Run value into the parked key as JSON. Enabling writes back the exact
// command, quotes and arguments included, and removes the parked value, with no dialog either way.
TEST(StartupManager, RegistryEntryDisabledAndEnabledComesBackAsItWas) {
    WindowsSetup s;
    const std::string command = "\"C:\\Program Files\\Synchro\\sync.exe\" --tray";
    s.registry.set(RUN, "Synchro", std::string(command), HKCU);
    StartupManager m = s.manager();
    m.refresh();

    ASSERT_TRUE(m.change(0, false));
    EXPECT_FALSE(s.registry.value(HKCU, RUN, "Synchro", V64));
    EXPECT_EQ(text_of(s.registry.value(HKCU, PARKED, "Synchro", V64)), parked_entry_json(command));
    // After disabling, the same entry is listed from the parked key and is still at row 0, so the
    // next call reaches it by that index.
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Synchro|disabled_registry|e0"}));

    ASSERT_TRUE(m.change(0, true));
    EXPECT_EQ(text_of(s.registry.value(HKCU, RUN, "Synchro", V64)), command);
    EXPECT_TRUE(s.registry.values(HKCU, PARKED, V64).empty());
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Synchro|registry|e1"}));
    EXPECT_TRUE(s.dialogs.shown.empty());
}

// A failed change shows one error dialog whose message is the underlying error's text, and the
// values involved are left as they were.
TEST(StartupManager, FailedChangeShowsTheErrorAndKeepsTheList) {
    WindowsSetup s;
    s.registry.set(PARKED, "Old", std::string(parked_entry_json("old.exe")), HKCU);
    StartupManager m = s.manager();
    m.refresh();
    // Disabling a parked entry: its Run value is already gone.
    EXPECT_FALSE(m.change(0, false));
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].kind, "error");
    EXPECT_EQ(s.dialogs.shown[0].title, "Applications au démarrage");
    EXPECT_EQ(s.dialogs.shown[0].message, "The system cannot find the file specified.");
    // The parked value survives the failed call.
    EXPECT_EQ(text_of(s.registry.value(HKCU, PARKED, "Old", V64)), parked_entry_json("old.exe"));

    // fail_writes makes the fake registry fail writes with this text, which reaches the dialog
    // unchanged.
    s.registry.fail_writes = "Access is denied.";
    EXPECT_FALSE(m.change(0, true));
    EXPECT_EQ(s.dialogs.shown.back().message, "Access is denied.");
    EXPECT_FALSE(m.change(std::nullopt, true));  // nothing selected: nothing at all
    EXPECT_EQ(s.dialogs.shown.size(), 2u);
}

// Both all-users entries, one Run value and one shortcut, refuse enabling and disabling alike:
// four calls give four information dialogs, and the registry value, the shortcut and the parked
// key stay untouched.
TEST(StartupManager, AllUsersEntriesAnswerWithTheAdministratorMessage) {
    WindowsSetup s;
    s.registry.set(RUN, "Vendor", std::string("C:\\vendor.exe"), HKLM);
    write(s.all / "Shared.lnk", "x");
    StartupManager m = s.manager();
    m.refresh();
    for (std::size_t row : {0u, 1u}) {
        for (bool enable : {true, false}) EXPECT_FALSE(m.change(row, enable));
    }
    ASSERT_EQ(s.dialogs.shown.size(), 4u);
    for (const auto& shown : s.dialogs.shown) {
        EXPECT_EQ(shown.kind, "info");
        EXPECT_EQ(shown.message, "Cette entrée système nécessite les droits administrateur.");
    }
    EXPECT_EQ(text_of(s.registry.value(HKLM, RUN, "Vendor", V64)), "C:\\vendor.exe");
    EXPECT_TRUE(fs::exists(s.all / "Shared.lnk"));
    EXPECT_TRUE(s.registry.values(HKCU, PARKED, V64).empty());
}

// Disabling appends .disabled to the shortcut's file name and enabling removes it. The contents
// stay the same, and the shown name switches between App and App.lnk.
TEST(StartupManager, StartupFileIsRenamedAndBackAndNeverOverwritesAnother) {
    WindowsSetup s;
    write(s.user / "App.lnk", "shortcut");
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_TRUE(m.change(0, false));
    EXPECT_FALSE(fs::exists(s.user / "App.lnk"));
    EXPECT_EQ(read(s.user / "App.lnk.disabled"), "shortcut");
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|App.lnk|folder|e0"}));
    EXPECT_TRUE(m.change(0, false));  // already disabled: nothing to rename
    EXPECT_TRUE(fs::exists(s.user / "App.lnk.disabled"));
    ASSERT_TRUE(m.change(0, true));
    EXPECT_EQ(read(s.user / "App.lnk"), "shortcut");
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|App|folder|e1"}));

    // An older disabled copy of the same name is there: both files stay as they are.
    write(s.user / "App.lnk.disabled", "older copy");
    // After refresh both files are listed: App.lnk at row 0 and App.lnk.disabled at row 1.
    m.refresh();
    ASSERT_EQ(m.items()[0].name, "App");
    // Renaming would replace the older copy, so the change is refused, with a dialog naming the
    // file already there.
    EXPECT_FALSE(m.change(0, false));
    EXPECT_EQ(s.dialogs.shown.back().message, "Le fichier « App.lnk.disabled » existe déjà dans le dossier de démarrage.");
    EXPECT_EQ(read(s.user / "App.lnk"), "shortcut");
    EXPECT_EQ(read(s.user / "App.lnk.disabled"), "older copy");
    // And the other way round.
    EXPECT_FALSE(m.change(1, true));
    EXPECT_EQ(s.dialogs.shown.back().message, "Le fichier « App.lnk » existe déjà dans le dossier de démarrage.");
    // Neither refused rename moved a file.
    EXPECT_EQ(read(s.user / "App.lnk"), "shortcut");
}

#ifndef _WIN32  // POSIX paths
// The user folder is the config home plus autostart. System folders come from the colon-separated
// list: relative entries are dropped and a trailing slash is kept, which gives /etc/b//autostart.
TEST(AutostartPlaces, FollowTheBaseDirectoryVariables) {
    const auto p = autostart_places("/cfg", "/home/u", "/etc/a:relative:/etc/b/");
    EXPECT_EQ(p.user_dir, fs::path("/cfg/autostart"));
    EXPECT_EQ(p.system_dirs, (std::vector<fs::path>{"/etc/a/autostart", "/etc/b//autostart"}));
    // With no config home the user folder is under home/.config; an empty list falls back to
    // /etc/xdg.
    const auto defaults = autostart_places(std::nullopt, "/home/u", "");
    EXPECT_EQ(defaults.user_dir, fs::path("/home/u/.config/autostart"));
    EXPECT_EQ(defaults.system_dirs, (std::vector<fs::path>{"/etc/xdg/autostart"}));
    // A relative config home is ignored, the same as a missing one.
    EXPECT_EQ(autostart_places("relative", "/home/u", std::nullopt).user_dir, fs::path("/home/u/.config/autostart"));
    // With neither a config home nor a home there is no user folder, so its path is empty.
    EXPECT_TRUE(autostart_places(std::nullopt, std::nullopt, std::nullopt).user_dir.empty());
}
#endif

// The user folder is not created here, so the tests see how the store acts before it exists.
// system1 comes first in the list, and the tests below show it wins over system2 for a file of the
// same name.
struct AutostartSetup {
    TempDir dir;
    ScriptedDialogs dialogs;
    fs::path user = dir / "home/.config/autostart";
    fs::path system1 = dir / "etc/xdg/autostart";
    fs::path system2 = dir / "usr/etc/xdg/autostart";
    StartupManager manager() { return StartupManager(make_autostart_store({user, {system1, system2}}), dialogs); }
};

// A minimal four-line entry that tests extend with more keys or groups.
const std::string NOTES = "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes --tray\n";

// Disabling inserts Hidden=true right after the [Desktop Entry] header and leaves the comment and
// the other group's Hidden=false alone. Enabling removes that line and restores the file byte for
// byte. readme.txt is not listed.
TEST(AutostartStore, UserEntryIsDisabledInPlaceAndEnabledAgain) {
    AutostartSetup s;
    write(s.user / "notes.desktop", "# mine\n" + NOTES + "[Desktop Action New]\nHidden=false\n");
    write(s.user / "readme.txt", "not an entry");
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Notes|autostart|e1"}));
    EXPECT_EQ(m.items()[0].command, "notes --tray");

    ASSERT_TRUE(m.change(0, false));
    EXPECT_EQ(read(s.user / "notes.desktop"),
              "# mine\n[Desktop Entry]\nHidden=true\nType=Application\nName=Notes\nExec=notes --tray\n"
              "[Desktop Action New]\nHidden=false\n");
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Notes|autostart|e0"}));

    ASSERT_TRUE(m.change(0, true));
    EXPECT_EQ(read(s.user / "notes.desktop"), "# mine\n" + NOTES + "[Desktop Action New]\nHidden=false\n");
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Notes|autostart|e1"}));

    // The GNOME switch counts as disabled too, and enabling clears it.
    write(s.user / "notes.desktop", NOTES + "X-GNOME-Autostart-enabled=false\n");
    m.refresh();
    EXPECT_FALSE(m.items()[0].enabled);
    // Enabling drops the X-GNOME-Autostart-enabled=false line rather than setting it to true.
    ASSERT_TRUE(m.change(0, true));
    EXPECT_EQ(read(s.user / "notes.desktop"), NOTES);
    EXPECT_EQ(fs::directory_iterator(s.user) != fs::directory_iterator(), true);
    EXPECT_EQ(std::distance(fs::directory_iterator(s.user), fs::directory_iterator()), 2);  // no temporary left
}

// Counts folder entries; the error_code form makes a missing folder count as 0 instead of
// throwing.
std::size_t entries_in(const fs::path& dir) {
    std::error_code ec;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
}

// Both system folders hold agent.desktop, and only the first is listed. bare.desktop has no group,
// so its name falls back to the file name without extension.
TEST(AutostartStore, SystemEntryIsDisabledByAMarkedCopyThatEnablingRemoves) {
    AutostartSetup s;
    const std::string agent = "[Desktop Entry]\nName=Agent\nExec=/usr/bin/agent\n";
    write(s.system1 / "agent.desktop", agent);
    write(s.system2 / "agent.desktop", "[Desktop Entry]\nName=Shadowed\nExec=other\n");
    write(s.system2 / "bare.desktop", "Exec=no group\n");
    StartupManager m = s.manager();  // the user's folder does not exist yet
    // With system entries present, the refresh text explains how they are switched off.
    EXPECT_EQ(m.refresh(), "2 élément(s) détecté(s). Les entrées système se désactivent pour vous seul, par "
              "une copie que «\u00a0Activer\u00a0» retire.");
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Agent|autostart|e1",
                                                 "Tous les utilisateurs|bare|autostart|e1"}));
    EXPECT_EQ(startup_item_note(m.items()[0]), "");

    // The system file stays as it was. The user folder, created on demand, gets a copy with
    // Hidden=true and the X-Tovrin-Override=true marker after the header, and the item keeps its
    // all-users scope as autostart_override.
    ASSERT_TRUE(m.change(0, false));
    EXPECT_EQ(read(s.system1 / "agent.desktop"), agent);
    EXPECT_EQ(read(s.user / "agent.desktop"),
              "[Desktop Entry]\nHidden=true\nX-Tovrin-Override=true\nName=Agent\nExec=/usr/bin/agent\n");
    // Still the system's entry, in its place, off for this user.
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Agent|autostart_override|e0",
                                                 "Tous les utilisateurs|bare|autostart|e1"}));
    EXPECT_EQ(startup_item_note(m.items()[0]),
              "Désactivée pour vous seul par une copie dans votre dossier autostart ; «\u00a0Activer\u00a0» la retire.");
    ASSERT_TRUE(m.change(0, false));  // again: the same copy
    // Disabling twice still leaves a single copy.
    EXPECT_EQ(entries_in(s.user), 1u);

    // The fault this guards against: enabling used to leave an unmarked copy behind, which
    // then hid every later update of the system file.
    ASSERT_TRUE(m.change(0, true));
    // Enabling removes the marked copy instead of editing it, so the folder is empty again.
    EXPECT_EQ(entries_in(s.user), 0u);
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Agent|autostart|e1",
                                                 "Tous les utilisateurs|bare|autostart|e1"}));
    // With no copy left, the system file's new name and command are read.
    write(s.system1 / "agent.desktop", "[Desktop Entry]\nName=Agent 2\nExec=/usr/bin/agent --new\n");
    m.refresh();
    EXPECT_EQ(m.items()[0].name, "Agent 2");
    EXPECT_EQ(m.items()[0].command, "/usr/bin/agent --new");

    // A file without its group still gets a valid one.
    ASSERT_TRUE(m.change(1, false));
    EXPECT_EQ(read(s.user / "bare.desktop"), "[Desktop Entry]\nHidden=true\nX-Tovrin-Override=true\nExec=no group\n");
    EXPECT_EQ(read(s.system2 / "bare.desktop"), "Exec=no group\n");
    // The copy shows the system file as it is now, its state kept.
    write(s.system2 / "bare.desktop", "[Desktop Entry]\nName=Bare\nExec=bare\n");
    // The name Bare exists only in the rewritten system file, so the row reads the system file
    // while the copy keeps the entry disabled and marked as an override.
    m.refresh();
    EXPECT_EQ(rows(m).back(), "Tous les utilisateurs|Bare|autostart_override|e0");
}

// A system entry with X-GNOME-Autostart-enabled=false is listed as disabled, and disabling it
// writes nothing, not even the user folder. Enabling writes a marked copy without the GNOME line
// and without Hidden. Disabling again deletes that copy, and the system file never changes.
TEST(AutostartStore, SystemEntryOffByDefaultIsTurnedOnByAMarkedCopy) {
    AutostartSetup s;
    const std::string helper = "[Desktop Entry]\nName=Helper\nExec=helper\nX-GNOME-Autostart-enabled=false\n";
    write(s.system1 / "helper.desktop", helper);
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Helper|autostart|e0"}));
    ASSERT_TRUE(m.change(0, false));  // already what the system file says: nothing written
    EXPECT_FALSE(fs::exists(s.user));
    ASSERT_TRUE(m.change(0, true));
    EXPECT_EQ(read(s.user / "helper.desktop"), "[Desktop Entry]\nX-Tovrin-Override=true\nName=Helper\nExec=helper\n");
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Helper|autostart_override|e1"}));
    EXPECT_EQ(startup_item_note(m.items()[0]),
              "Activée pour vous seul par une copie dans votre dossier autostart ; «\u00a0Désactiver\u00a0» la retire.");
    ASSERT_TRUE(m.change(0, false));
    EXPECT_EQ(entries_in(s.user), 0u);
    EXPECT_EQ(read(s.system1 / "helper.desktop"), helper);
}

// A user file of the same name shadows the system entry and is listed as the user's own, with no
// note. The store changes that file in place and does not delete it.
TEST(AutostartStore, UsersOwnFilesOverASystemEntryAreNeverRemoved) {
    AutostartSetup s;
    const std::string agent = "[Desktop Entry]\nName=Agent\nExec=/usr/bin/agent\n";
    write(s.system1 / "agent.desktop", agent);
    write(s.system1 / "later.desktop", "[Desktop Entry]\nName=Later\nExec=later\n");
    // The freedesktop way to hide a system entry, written by the user or another tool.
    const std::string own = "[Desktop Entry]\nName=Agent\nHidden=true\n";
    write(s.user / "agent.desktop", own);
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Agent|autostart|e0",
                                                 "Tous les utilisateurs|Later|autostart|e1"}));
    EXPECT_EQ(m.items()[0].file, s.user / "agent.desktop");
    EXPECT_EQ(startup_item_note(m.items()[0]), "");
    ASSERT_TRUE(m.change(0, true));  // theirs: changed in place, kept
    // Enabling removes the Hidden=true line; disabling puts it back after the header.
    EXPECT_EQ(read(s.user / "agent.desktop"), "[Desktop Entry]\nName=Agent\n");
    ASSERT_TRUE(m.change(0, false));
    EXPECT_EQ(read(s.user / "agent.desktop"), "[Desktop Entry]\nHidden=true\nName=Agent\n");

    // A user file made after the list was read is not taken for the program's copy.
    const std::string later = "[Desktop Entry]\nName=Later\nHidden=true\n";
    write(s.user / "later.desktop", later);
    // The list still holds the system entry read before the user file appeared.
    ASSERT_EQ(m.items()[1].source, "autostart");
    // The store finds an unmarked file where its copy would go, so it refuses in both directions
    // and names the user folder in the dialog; the user's file is not touched.
    EXPECT_FALSE(m.change(1, true));
    EXPECT_FALSE(m.change(1, false));
    EXPECT_EQ(s.dialogs.shown.back().message,
              "Le fichier « later.desktop » existe déjà dans " + u8(s.user) + ".");
    EXPECT_EQ(read(s.user / "later.desktop"), later);
}

// A link in the user folder to a marked file elsewhere is treated as the user's entry, not as the
// program's copy. Enabling writes a regular file without Hidden or the marker, and the linked file
// keeps its text.
TEST(AutostartStore, MarkedCopyReachedThroughALinkIsTheUsersAndStays) {
    AutostartSetup s;
    write(s.system1 / "agent.desktop", "[Desktop Entry]\nName=Agent\nExec=agent\n");
    const fs::path kept = s.dir / "kept/agent.desktop";
    const std::string marked = "[Desktop Entry]\nHidden=true\nX-Tovrin-Override=true\nName=Agent\nExec=agent\n";
    write(kept, marked);
    fs::create_directories(s.user);
    std::error_code ec;
    fs::create_symlink(kept, s.user / "agent.desktop", ec);
    // Where links cannot be made, the test is skipped rather than failed.
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Agent|autostart|e0"}));
    ASSERT_TRUE(m.change(0, true));  // the link is replaced by a file of its own, as for any user entry
    EXPECT_FALSE(fs::is_symlink(s.user / "agent.desktop"));
    EXPECT_EQ(read(s.user / "agent.desktop"), "[Desktop Entry]\nName=Agent\nExec=agent\n");
    EXPECT_EQ(read(kept), marked);
    EXPECT_EQ(rows(m), (std::vector<std::string>{"Utilisateur|Agent|autostart|e1"}));
}

// fits.desktop holds NOTES, the 8 bytes of Comment=, then MAX − NOTES − 9 x's and a newline, so it
// is exactly AUTOSTART_MAX_ENTRY_BYTES long and is read. big.desktop is longer and is left out of
// the list.
TEST(AutostartStore, OversizedFilesAreNotRead) {
    AutostartSetup s;
    write(s.system1 / "big.desktop", NOTES + "Comment=" + std::string(AUTOSTART_MAX_ENTRY_BYTES, 'x') + "\n");
    write(s.system1 / "fits.desktop", NOTES + "Comment=" + std::string(AUTOSTART_MAX_ENTRY_BYTES - NOTES.size() - 9, 'x') + "\n");
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_EQ(rows(m), (std::vector<std::string>{"Tous les utilisateurs|Notes|autostart|e1"}));
    EXPECT_EQ(m.items()[0].file.filename(), "fits.desktop");
}

// Disabling a user entry that is a link replaces the link with a regular file holding the change,
// so the target outside the folder keeps its text.
TEST(AutostartStore, UserLinkIsReplacedNotWrittenThrough) {
    AutostartSetup s;
    const fs::path outside = s.dir / "usr/share/applications/notes.desktop";
    write(outside, NOTES);
    fs::create_directories(s.user);
    std::error_code ec;
    fs::create_symlink(outside, s.user / "notes.desktop", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    StartupManager m = s.manager();
    m.refresh();
    ASSERT_TRUE(m.change(0, false));
    EXPECT_EQ(read(outside), NOTES);
    EXPECT_FALSE(fs::is_symlink(s.user / "notes.desktop"));
    EXPECT_FALSE(m.items()[0].enabled);
}

}  // namespace
}  // namespace tovrin::extra_tools
