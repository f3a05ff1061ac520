/*
 * Edits the list of saved e-mail addresses. Each row is an EmailEntry with copy and remove
 * buttons, the "+" in the bottom slot adds rows up to MAX_EMAIL_ROWS, and Save hands the values to
 * EmailFeature. An empty entry shows a hint instead, tracked by is_placeholder_: focus-in clears
 * it, focus-out restores it when the text is blank, and get_email_value reports a hint row as
 * empty, so hints are never saved or copied. EmailEntry sends every paste through the page, so
 * pasting also clears the hint and trims the clipboard text. Feedback text and silent save
 * requests arrive through the feature's notifiers.
 */
#include "gui/emails/email_page.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/constants.h"
#include "core/draw/kit.h"
#include "core/emails/email_feature.h"
#include "core/text/strings.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/monitoring/dashboard_widgets.h"
#include "gui/widgets/soft_button.h"

namespace tovrin::gui {

namespace {

std::string text_of(const QLineEdit* entry) { return entry->text().toStdString(); }

}  // namespace

// Holds its page by reference, along with the hint it shows whenever it is left empty.
EmailEntry::EmailEntry(EmailPage& page, std::string placeholder_text, QWidget* parent)
    : QLineEdit(parent), page_(page), placeholder_text_(std::move(placeholder_text)) {}

void EmailEntry::focusInEvent(QFocusEvent* event) {
    // The hint is cleared before the base handler runs, so the caret lands in an empty field.
    page_.clear_email_placeholder(this);
    QLineEdit::focusInEvent(event);
}

void EmailEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The base handler runs first; the hint comes back only if the text left behind is blank.
    page_.restore_email_placeholder(this);
}

void EmailEntry::keyPressEvent(QKeyEvent* event) {
    // Ctrl+V in either case and Shift+Insert: our paste, never the toolkit's as well.
    if (event->matches(QKeySequence::Paste) ||
        ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V) ||
        ((event->modifiers() & Qt::ShiftModifier) && event->key() == Qt::Key_Insert)) {
        page_.paste_email(this);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EmailEntry::contextMenuEvent(QContextMenuEvent* event) {
    // The standard menu is kept, but the action named "edit-paste" loses its own connections and
    // calls the page's paste instead.
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "edit-paste") {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { page_.paste_email(this); });
        }
    }
    // popup does not block, so the menu deletes itself on close rather than being deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

std::unique_ptr<Page> build_emails_page(const PageContext& context, QWidget* frame) {
    return std::make_unique<EmailPage>(context, frame);
}

EmailPage::EmailPage(const PageContext& context, QWidget* frame)
    : context_(context), feature_(context.feature<EmailFeature>()) {
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(frame->contentsMargins());
    frame->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* card = card_frame(frame, column);
    column->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(card, 1);

    auto* title = card_label(qs(context_.t("email_title")), "CardTitle.TLabel", 12, true, card);
    title->setObjectName("email_title");
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(7);

    email_rows_frame_ = new QWidget(card);
    set_tstyle(email_rows_frame_, "Card.TFrame");
    rows_layout_ = new QVBoxLayout(email_rows_frame_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    // The stretch stays last; rows are inserted before it, which keeps them packed at the top.
    rows_layout_->addStretch(1);
    column->addWidget(email_rows_frame_, 1);
    column->addSpacing(5);

    auto* bottom = new QWidget(card);
    set_tstyle(bottom, "Card.TFrame");
    auto* bottom_row = new QHBoxLayout(bottom);
    bottom_row->setContentsMargins(0, 0, 0, 0);
    bottom_row->setSpacing(0);
    // The label starts from the feedback's current value; the subscription below keeps it in step
    // afterwards.
    feedback_label_ = new QLabel(qs(feature_.feedback().get()), bottom);
    feedback_label_->setObjectName("email_feedback");
    set_tstyle(feedback_label_, "Card.TFrame");
    feedback_label_->setStyleSheet(
        QString("color: %1; background: %2; font-family: \"%3\"; font-size: 9pt; "
                "font-weight: bold; padding: 4px 0 0 2px;")
            .arg(qs(context_.draw.color("good")), qs(context_.draw.color("card")), ui_font_family()));
    bottom_row->addWidget(feedback_label_, 1, Qt::AlignLeft);
    email_restore_slot_ = new QWidget(bottom);
    email_restore_slot_->setObjectName("email_restore_slot");
    set_tstyle(email_restore_slot_, "Card.TFrame");
    auto* slot_layout = new QHBoxLayout(email_restore_slot_);
    slot_layout->setContentsMargins(0, 0, 0, 0);
    bottom_row->addWidget(email_restore_slot_);
    bottom_row->addSpacing(6);
    auto* save = _soft_button(
        bottom, *context_.workers, *context_.draw.palette, context_.t("save"), context_.draw.color("accent"),
        [this] { save_emails(false); }, 104, 28);
    save->setObjectName("email_save");
    bottom_row->addWidget(save);
    column->addWidget(bottom);

    feedback_token_ = feature_.feedback().subscribe([this](const std::string& text) {
        feedback_label_->setText(qs(text));
    });
    save_subscription_ = feature_.save_requested.subscribe([this] { save_emails(true); });

    // The initial rows, without the "+" button while they are made.
    email_rows_initializing_ = true;
    // With the slot pointer null and the flag set, each add_email_row's refresh returns at once;
    // one refresh after both are restored builds a "+" if there is room.
    QPointer<QWidget> slot = email_restore_slot_;
    email_restore_slot_ = nullptr;
    const auto saved = saved_emails(context_.config->snapshot());
    // With nothing saved, one hint row is made per EMAIL_PLACEHOLDERS entry, each with its own
    // hint; otherwise one filled row per saved value, up to MAX_EMAIL_ROWS.
    if (saved.empty()) {
        for (const auto& hint : EMAIL_PLACEHOLDERS()) add_email_row({}, true, hint);
    } else {
        for (const auto& value : saved) add_email_row(value);
    }
    email_restore_slot_ = slot;
    email_rows_initializing_ = false;
    refresh_email_restore_button();
}

// The feedback notifier is subscribed through a token, so it is released here by hand, unlike the
// Subscription members.
EmailPage::~EmailPage() { feature_.feedback().unsubscribe(feedback_token_); }

void EmailPage::apply_look(EmailEntry* entry) {
    const DrawContext& draw = context_.draw;
    // Hints are drawn in the placeholder colour at normal weight; real addresses use the text
    // colour in bold.
    const QString color = entry->is_placeholder_ ? qs(draw::placeholder_text(*draw.palette)) : qs(draw.color("text"));
    entry->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: 6px 4px; "
                                 "font-family: \"%5\"; font-size: 9pt; font-weight: %6; } "
                                 "QLineEdit:focus { border: 1px solid %4; }")
                             .arg(qs(draw.color("input")), color, qs(draw.color("line")), qs(draw.color("accent")),
                                  ui_font_family(), entry->is_placeholder_ ? "normal" : "bold"));
}

void EmailPage::add_email_row(const std::string& value, bool placeholder,
                              const std::optional<std::string>& placeholder_text) {
    if (email_entries_.size() >= static_cast<std::size_t>(MAX_EMAIL_ROWS) || !email_rows_frame_) return;
    auto* row = new QWidget(email_rows_frame_);
    set_tstyle(row, "Card.TFrame");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 6, 4);
    line->setSpacing(0);
    // Without a given hint, the row shows EXAMPLE_EMAIL.
    auto* entry = new EmailEntry(*this, placeholder_text.value_or(std::string(EXAMPLE_EMAIL)), row);
    entry->setObjectName("email_entry");
    line->addWidget(entry, 1);
    line->addSpacing(6);
    const DrawContext& draw = context_.draw;
    auto* copy = _soft_button(
        row, *context_.workers, *draw.palette, context_.t("copy"), draw.color("accent"),
        [this, entry] { copy_text(get_email_value(entry)); }, 74, 30);
    copy->setObjectName("email_copy");
    line->addWidget(copy);
    line->addSpacing(6);
    auto* remove = _soft_button(
        row, *context_.workers, *draw.palette, context_.t("remove"), draw.color("line"),
        [this, row, entry] { remove_email_row(row, entry); }, 78, 30);
    remove->setObjectName("email_remove");
    line->addWidget(remove);
    // Nine rows of "Copy" and "Remove" tell a screen reader nothing: each names its address.
    auto name_buttons = [this, entry, copy, remove] {
        const std::string value = get_email_value(entry);
        const auto named = [&](const char* key) {
            return qs(value.empty() ? context_.t(key) : context_.t(key) + " " + value);
        };
        copy->setAccessibleName(named("copy"));
        remove->setAccessibleName(named("remove"));
    };
    QObject::connect(entry, &QLineEdit::textChanged, row, name_buttons);
    // count() - 1 is the trailing stretch, so the new row goes just above it.
    rows_layout_->insertWidget(rows_layout_->count() - 1, row);

    // A non-empty value is always shown as real text; only an empty value marked as placeholder
    // gets the hint.
    if (placeholder && value.empty()) {
        set_email_placeholder(entry);
    } else {
        entry->setText(qs(value));
        apply_look(entry);
    }
    // textChanged already named the buttons when setText changed the text; this call covers text
    // that stayed the same, such as an empty row without a hint.
    name_buttons();
    email_entries_.push_back(entry);
    // Only rows with real text take focus: focusing a hint row would clear its hint.
    if (!entry->is_placeholder_) entry->setFocus();
    refresh_email_restore_button();
}

void EmailPage::remove_email_row(QWidget* row, EmailEntry* entry) {
    // The entry leaves the list at once, so a save made before the deferred deletion no longer
    // includes it.
    email_entries_.erase(std::remove(email_entries_.begin(), email_entries_.end(), entry), email_entries_.end());
    row->hide();
    row->deleteLater();  // the press that asked for it is still being handled
    refresh_email_restore_button();
}

void EmailPage::paste_email(EmailEntry* entry) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const std::string text = clipboard ? clipboard->text().toStdString() : std::string();
    if (text.empty()) return;
    clear_email_placeholder(entry);
    // Any selected text is deleted first, so the paste replaces it.
    if (entry->hasSelectedText()) entry->del();
    entry->insert(qs(trim(text)));
}

std::string EmailPage::get_email_value(const EmailEntry* entry) const {
    return entry->is_placeholder_ ? std::string() : trim(text_of(entry));
}

void EmailPage::set_email_placeholder(EmailEntry* entry) {
    entry->is_placeholder_ = true;
    entry->setText(qs(entry->placeholder_text_));
    apply_look(entry);
}

void EmailPage::clear_email_placeholder(EmailEntry* entry) {
    if (!entry->is_placeholder_) return;
    entry->is_placeholder_ = false;
    entry->clear();
    apply_look(entry);
}

void EmailPage::restore_email_placeholder(EmailEntry* entry) {
    // A blank entry, judged after trimming, gets its hint back.
    if (trim(text_of(entry)).empty()) set_email_placeholder(entry);
}

void EmailPage::refresh_email_restore_button() {
    if (!email_restore_slot_) return;
    // The previous "+" is hidden and deleted each time before another is built, so the slot never
    // holds two.
    for (QWidget* child : email_restore_slot_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // While rows are still being created, or all MAX_EMAIL_ROWS exist, the slot stays empty.
    if (email_entries_.size() >= static_cast<std::size_t>(MAX_EMAIL_ROWS) || email_rows_initializing_) return;
    const DrawContext& draw = context_.draw;
    auto* plus = _soft_button(
        email_restore_slot_, *context_.workers, *draw.palette, "+", draw.color("accent"),
        [this] { add_email_row({}, true, std::string(EXAMPLE_EMAIL)); }, 38, 28);
    plus->setObjectName("email_add");
    plus->setAccessibleName(qs(pick(context_.lang, "Ajouter une adresse", "Add an address")));
    email_restore_slot_->layout()->addWidget(plus);
}

void EmailPage::save_emails(bool silent) {
    std::vector<std::string> values;
    // One value is saved per row, in row order, with hint rows and blank rows giving empty
    // strings.
    for (const EmailEntry* entry : email_entries_) values.push_back(get_email_value(entry));
    const std::optional<std::string> failed = feature_.save_emails(values);
    // Silent saves come from save_requested; they show neither feedback nor an error, even when
    // saving fails.
    if (silent) return;
    if (failed) {
        // The rows stay as typed, so the user can free the file and press Save again.
        feature_.show_email_feedback(context_.t("email_not_saved_short"));
        context_.dialogs->show_error(std::string(APP_NAME), context_.t("email_save_failed") + "\n\n" + *failed);
        return;
    }
    feature_.show_email_feedback(context_.t("email_saved_short"));
}

void EmailPage::copy_text(const std::string& value) {
    if (value.empty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(qs(value));
    // This runs only when there was something to copy, because an empty value returns before it.
    feature_.show_email_feedback(context_.t("email_copied_short"));
}

}  // namespace tovrin::gui
