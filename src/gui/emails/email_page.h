/*
 * Declares the e-mail page and the line edit used in each of its rows. Each EmailEntry keeps a
 * reference back to its EmailPage and overrides focus, key and context-menu handling. EmailPage is
 * a friend, so its placeholder methods can change an entry's flag directly. The page keeps the
 * entries in a vector, alongside a rows frame, a restore slot and a feedback label, plus a
 * text-variable token and a notifier subscription.
 */
#pragma once
// The e-mail copier page: up to nine rows edited in place, each copied with one click.
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/notifier.h"
#include "core/app/text_var.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

class QLabel;
class QVBoxLayout;

namespace tovrin {
class EmailFeature;
}

namespace tovrin::gui {

class EmailPage;

// One row's field: shows its hint in grey while it holds no value, and pastes trimmed text.
class EmailEntry final : public QLineEdit {
public:
    // The hint text is taken by value and kept in the entry; it is what placeholder_text() returns
    // later.
    EmailEntry(EmailPage& page, std::string placeholder_text, QWidget* parent);
    const std::string& placeholder_text() const { return placeholder_text_; }
    bool is_placeholder() const { return is_placeholder_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Friendship lets EmailPage set is_placeholder_ directly, since the entry offers no setter.
    friend class EmailPage;
    // A plain reference: an entry must never outlive the page it was built for.
    EmailPage& page_;
    std::string placeholder_text_;
    bool is_placeholder_ = false;
};

class EmailPage final : public Page {
public:
    EmailPage(const PageContext& context, QWidget* frame);
    ~EmailPage() override;

    // With no arguments this adds an empty row that is not a placeholder and has no hint text of
    // its own.
    void add_email_row(const std::string& value = {}, bool placeholder = false,
                       const std::optional<std::string>& placeholder_text = std::nullopt);
    void remove_email_row(QWidget* row, EmailEntry* entry);
    void paste_email(EmailEntry* entry);
    std::string get_email_value(const EmailEntry* entry) const;
    void set_email_placeholder(EmailEntry* entry);
    void clear_email_placeholder(EmailEntry* entry);
    void restore_email_placeholder(EmailEntry* entry);
    void refresh_email_restore_button();
    void save_emails(bool silent = false);
    void copy_text(const std::string& value);

    const std::vector<EmailEntry*>& email_entries() const { return email_entries_; }
    QWidget* email_restore_slot() const { return email_restore_slot_; }
    QLabel* feedback_label() const { return feedback_label_; }

private:
    void apply_look(EmailEntry* entry);

    PageContext context_;
    EmailFeature& feature_;
    // QPointer turns null once its widget is deleted, so a stored frame or slot can be tested
    // before use.
    QPointer<QWidget> email_rows_frame_;
    QVBoxLayout* rows_layout_ = nullptr;
    QPointer<QWidget> email_restore_slot_;
    QLabel* feedback_label_ = nullptr;
    std::vector<EmailEntry*> email_entries_;
    bool email_rows_initializing_ = false;
    // Zero is the value before any feedback binding is made.
    TextVar::Token feedback_token_ = 0;
    Notifier<>::Subscription save_subscription_;
};

std::unique_ptr<Page> build_emails_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
