/*
 * Keeps the e-mail copier's saved list and its feedback line. Row values pass through
 * emails_to_store before save_emails writes them under "emails", and saved_emails reads that array
 * back. The feedback text has at most one pending clear timer: each show replaces it.
 */
#include "core/emails/email_feature.h"

#include <algorithm>

namespace tovrin {

std::vector<std::string> EMAIL_PLACEHOLDERS() {
    // Only the first hint is filled; the other MAX_EMAIL_ROWS - 1 stay empty, so MAX_EMAIL_ROWS
    // must be at least 1.
    std::vector<std::string> hints(MAX_EMAIL_ROWS);
    hints[0] = std::string(EXAMPLE_EMAIL);
    return hints;
}

std::vector<std::string> emails_to_store(const std::vector<std::string>& row_values) {
    std::vector<std::string> out;
    for (const auto& value : row_values)
        if (!value.empty() && std::find(out.begin(), out.end(), value) == out.end()) out.push_back(value);
    return out;
}

std::vector<std::string> saved_emails(const ConfigData& config) {
    std::vector<std::string> out;
    const auto it = config.find("emails");
    if (it == config.end() || !it->is_array()) return out;
    for (const auto& value : *it) {
        // The check comes before the push, so non-string entries are skipped without using up one
        // of the MAX_EMAIL_ROWS places.
        if (out.size() == static_cast<std::size_t>(MAX_EMAIL_ROWS)) break;
        if (value.is_string()) out.push_back(value.get<std::string>());
    }
    return out;
}

std::optional<std::string> EmailFeature::save_emails(const std::vector<std::string>& row_values) {
    const auto list = emails_to_store(row_values);
    return config_.update_and_save([&](ConfigData& data) { data["emails"] = list; });
}

void EmailFeature::show_email_feedback(std::string text) {
    feedback_.set(std::move(text));
    // Cancelling the older timer makes the delay count from the latest show, so an earlier timer
    // cannot wipe newer text.
    if (feedback_job_) workers_.cancel(feedback_job_);
    feedback_job_ = workers_.after(EMAIL_FEEDBACK_MS, [this] { clear_email_copy_feedback(); });
}

void EmailFeature::clear_email_copy_feedback() {
    feedback_.set({});
    // Zero marks that no timer is pending, so the next show does not cancel one that has already
    // fired.
    feedback_job_ = 0;
}

}  // namespace tovrin
