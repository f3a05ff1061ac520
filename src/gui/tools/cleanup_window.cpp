#include "gui/tools/cleanup_window.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/app/fonts.h"
#include "gui/app/garrow_app.h"
#include "gui/app/qt_text.h"
#include "gui/toolkit/tool_kit.h"

namespace tovrin::gui {

namespace kit = tovrin::extra_tools;
namespace fs = std::filesystem;

namespace {

fs::path path_of(const QString& text) {
#ifdef Q_OS_WIN
    return fs::path(text.toStdWString());
#else
    return fs::path(text.toStdString());
#endif
}

fs::path env_path(const char* name) {
    if (!qEnvironmentVariableIsSet(name) || qEnvironmentVariable(name).isEmpty()) return {};
    const fs::path path = path_of(qEnvironmentVariable(name));
    return path.is_absolute() ? path : fs::path();
}

// The folder the user's settings name; below it no link is ever followed.
fs::path resolved(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return ec ? folder : real;
}

QCheckBox* choice(QWidget* parent, const std::string& text, bool checked, int points, bool bold) {
    auto* box = new QCheckBox(qs(text), parent);
    box->setChecked(checked);
    box->setFont(ui_font(points, bold));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

QLabel* note(QWidget* parent, std::string_view text) {
    auto* label = new QLabel(qs(text), parent);
    label->setWordWrap(true);
    label->setMaximumWidth(790);
    label->setFont(ui_font(8));
    label->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    return label;
}

QWidget* build(GarrowApp& app) {
    const auto frame = extra_tools::_window(app, std::string(kit::CLEANUP_TITLE), std::string(kit::CLEANUP_SUBTITLE));
    const kit::CleanupPlaces places = cleanup_places();
    std::shared_ptr<FileTree> tree = app.file_tree();
    const std::vector<kit::BrowserRoot> browsers =
        tree ? kit::_browser_profiles(*tree, places.browser_candidates) : std::vector<kit::BrowserRoot>{};

    frame.content->setStyleSheet(qs("QCheckBox { color: " + std::string(kit::TEXT) +
                                    "; background: transparent; spacing: 8px; }"
                                    "QCheckBox::indicator { width: 14px; height: 14px; background-color: " +
                                    std::string(kit::FIELD_BG) + "; border: 1px solid " + std::string(kit::LINE) +
                                    "; }"
                                    "QCheckBox::indicator:checked { background-color: " + std::string(kit::GREEN) +
                                    "; border: 1px solid " + std::string(kit::GREEN) + "; }"));
    auto* layout = new QVBoxLayout(frame.content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* recycle = choice(frame.content, std::string(kit::CLEANUP_RECYCLE_CHOICE), true, 10, true);
    recycle->setObjectName("cleanup_recycle");
    auto* temp = choice(frame.content, std::string(kit::CLEANUP_TEMP_CHOICE), true, 10, true);
    temp->setObjectName("cleanup_temp");
    layout->addSpacing(4);
    layout->addWidget(recycle);
    layout->addSpacing(8);
    layout->addWidget(temp);
    layout->addSpacing(4);
    auto* temp_note = note(frame.content, kit::CLEANUP_TEMP_NOTE);
    temp_note->setContentsMargins(25, 0, 0, 0);
    layout->addWidget(temp_note);
    layout->addSpacing(kit::S1 + kit::S3);
    auto* heading = new QLabel(qs(kit::CLEANUP_COOKIES_HEADING), frame.content);
    heading->setFont(ui_font(9, true));
    heading->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    layout->addWidget(heading);
    layout->addSpacing(kit::S1);
    layout->addWidget(note(frame.content, kit::CLEANUP_COOKIES_NOTE));
    layout->addSpacing(kit::S1);
    std::vector<std::pair<std::string, QCheckBox*>> browser_boxes;
    for (const kit::BrowserRoot& browser : browsers) {
        auto* box = choice(frame.content, browser.name, false, 9, false);
        box->setObjectName("cleanup_browser");
        box->setContentsMargins(kit::S2, 0, 0, 0);
        auto* row = new QHBoxLayout();
        row->addSpacing(kit::S2);
        row->addWidget(box);
        row->addStretch(1);
        layout->addLayout(row);
        browser_boxes.emplace_back(browser.name, box);
    }
    layout->addStretch(1);

    auto* footer = new QHBoxLayout();
    auto* status = new QLabel(qs(kit::cleanup_status_browsers(browsers.size())), frame.content);
    status->setObjectName("cleanup_status");
    status->setFont(ui_font(8));
    status->setStyleSheet(qs("color: " + std::string(kit::MUTED) + ";"));
    footer->addWidget(status, 1);
    QWidget* window = frame.window;
    const auto clean = [&app, window, status, recycle, temp, browser_boxes, places] {
        kit::CleanupChoices choices;
        choices.recycle_bin = recycle->isChecked();
        choices.temp_files = temp->isChecked();
        for (const auto& [name, box] : browser_boxes) {
            if (box->isChecked()) choices.browsers.push_back(name);
        }
        if (!app.dialogs().ask_yes_no(std::string(kit::CLEANUP_TITLE), std::string(kit::CLEANUP_QUESTION))) return;
        status->setText(qs(kit::CLEANUP_RUNNING));
        std::shared_ptr<FileTree> tree = app.file_tree();
        if (!tree) {
            status->setText(qs(kit::cleanup_status_done(0)));
            return;
        }
        ProcessRunner& runner = app.runner();
        QPointer<QLabel> alive_status(status);
        extra_tools::run_for_window(
            app.workers(), window,
            [choices, places, tree, &runner] { return kit::run_cleanup(choices, places, *tree, runner); },
            [alive_status](std::size_t removed) {
                if (alive_status) alive_status->setText(qs(kit::cleanup_status_done(removed)));
            });
    };
    footer->addWidget(extra_tools::_button(frame.content, "Nettoyer", clean, std::string(kit::GREEN)));
    layout->addLayout(footer);
    return frame.window;
}

}  // namespace

kit::CleanupPlaces cleanup_places() {
    kit::CleanupPlaces places;
#ifdef Q_OS_WIN
    places.temp_dir = resolved(path_of(QDir::tempPath()));
    places.recycle_command = kit::recycle_bin_command();
    places.browser_candidates = kit::windows_browser_roots(env_path("LOCALAPPDATA"), env_path("APPDATA"));
#else
    fs::path tmp = env_path("TMPDIR");
    places.temp_dir = resolved(tmp.empty() ? fs::path("/tmp") : tmp);
    places.temp_own_entries_only = true;
    const fs::path home = env_path("HOME");
    fs::path data_home = env_path("XDG_DATA_HOME");
    if (data_home.empty() && !home.empty()) data_home = home / ".local" / "share";
    places.trash_dirs = kit::freedesktop_trash_dirs(data_home);
    fs::path config_home = env_path("XDG_CONFIG_HOME");
    if (config_home.empty() && !home.empty()) config_home = home / ".config";
    places.browser_candidates = kit::linux_browser_roots(config_home, home);
#endif
    return places;
}

QWidget* open_cleanup_tool(GarrowApp& app) {
    return extra_tools::open_tool_window(app, "__cleanup__", [&app] { return build(app); });
}

}  // namespace tovrin::gui
