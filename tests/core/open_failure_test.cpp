/*
 * Tests what the user is told when nothing opens an address or folder. open_failure_text picks the
 * sentence by Language, Host and OpenTarget. open_or_say calls the opener and shows a warning
 * through the dialogs only when the opener returns false or is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ports/open_failure.h"
#include "fakes/scripted_dialogs.h"

namespace tovrin {
namespace {

TEST(OpenFailure, EachSystemNamesWhatToInstallInBothLanguages) {
    struct Case {
        Host host;
        OpenTarget target;
        const char* fr;
        const char* en;
    };
    const Case cases[] = {
        {Host::linux, OpenTarget::address,
         "Impossible d'ouvrir l'adresse : installez un navigateur web enregistré auprès de xdg-open.",
         "Could not open the address: install a web browser registered with xdg-open."},
        {Host::linux, OpenTarget::folder,
         "Impossible d'ouvrir le dossier : installez un gestionnaire de fichiers enregistré auprès de xdg-open.",
         "Could not open the folder: install a file manager registered with xdg-open."},
        {Host::windows, OpenTarget::address,
         "Impossible d'ouvrir l'adresse : choisissez un navigateur par défaut dans les paramètres de Windows.",
         "Could not open the address: choose a default browser in Windows settings."},
        {Host::windows, OpenTarget::folder, "Impossible d'ouvrir le dossier dans l'Explorateur de fichiers.",
         "Could not open the folder in File Explorer."},
    };
    // Every host and target pair is checked in both languages.
    for (const Case& c : cases) {
        EXPECT_EQ(open_failure_text(Language::fr, c.host, c.target), c.fr);
        EXPECT_EQ(open_failure_text(Language::en, c.host, c.target), c.en);
    }
}

TEST(OpenFailure, OnlyAnOpenThatNothingTookIsReported) {
    testing::ScriptedDialogs dialogs;
    std::vector<std::string> asked;
    bool takes = true;
    // This opener records each request and answers with the current value of takes.
    auto open = [&](const std::string& a) {
        asked.push_back(a);
        return takes;
    };
    // A taken request returns true and shows no dialog.
    EXPECT_TRUE(open_or_say(open, "https://a.test/", &dialogs, Language::fr, Host::linux));
    EXPECT_TRUE(dialogs.shown.empty());

    takes = false;
    EXPECT_FALSE(open_or_say(open, "https://b.test/", &dialogs, Language::en, Host::linux));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "warning");
    // The title follows the language, and the message equals open_failure_text for English, Linux
    // and an address.
    EXPECT_EQ(dialogs.shown[0].title, "Cannot open");
    EXPECT_EQ(dialogs.shown[0].message, "Could not open the address: install a web browser registered with xdg-open.");
    // The opener received both addresses unchanged, whatever it answered.
    EXPECT_EQ(asked, (std::vector<std::string>{"https://a.test/", "https://b.test/"}));

    // No opener at all counts as nothing taking it; no dialogs is not a crash.
    EXPECT_FALSE(open_or_say({}, "https://c.test/", &dialogs, Language::fr, Host::windows));
    // This dialog is the second one shown, titled in French, and is not checked beyond that title.
    EXPECT_EQ(dialogs.shown.back().title, "Ouverture impossible");
    EXPECT_FALSE(open_or_say(open, "https://d.test/", nullptr, Language::fr, Host::windows));
}

}  // namespace
}  // namespace tovrin
