#pragma once
// The e-mail copier's lasting half: the saved list, the save rule and the feedback line that
// survives a rebuild. The page holds the rows.
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/config.h"
#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/text_var.h"
#include "core/app/workers.h"

namespace tovrin {

inline constexpr int MAX_EMAIL_ROWS = 9;
inline constexpr std::string_view EXAMPLE_EMAIL = "prenom.nom@exemple.fr";
inline constexpr int EMAIL_FEEDBACK_MS = 10000;

// Hints of a fresh list: the sample address, then eight empty hints.
std::vector<std::string> EMAIL_PLACEHOLDERS();

// The row values as stored: empty values and repeats (exact comparison) left out.
std::vector<std::string> emails_to_store(const std::vector<std::string>& row_values);

// The saved addresses a page starts with: texts of "emails", at most the first nine.
std::vector<std::string> saved_emails(const ConfigData& config);

struct EmailServices {
    ConfigStore* config = nullptr;  // where the list is saved
};

class EmailFeature final : public Feature {
public:
    EmailFeature(Workers& workers, EmailServices services) : workers_(workers), config_(*services.config) {}

    // Stores the rows' values under "emails" and saves. Returns the save's error text.
    std::optional<std::string> save_emails(const std::vector<std::string>& row_values);

    // The feedback line: text shown now; cleared 10 s after the last show.
    TextVar& feedback() { return feedback_; }
    void show_email_feedback(std::string text);
    void clear_email_copy_feedback();

    // The page saves its rows silently when asked, before a theme or language switch.
    Notifier<> save_requested;
    void before_switch() override { save_requested.notify(); }

private:
    Workers& workers_;
    ConfigStore& config_;
    TextVar feedback_;
    TimerId feedback_job_ = 0;
};

}  // namespace tovrin
