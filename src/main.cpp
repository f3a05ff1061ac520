#include <QApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/app/log_file.h"
#include "core/settings/command_line.h"
#include "gui/app/app.h"
#include "gui/app/garrow_app.h"
#include "platform/platform.h"
#include "system_services.h"

int main(int argc, char** argv) {
    const auto dirs = tovrin::app_dirs_for_executable(tovrin::platform::executable_dir());
    const auto settings = tovrin::platform::settings_paths(dirs);
    // Read before the application object, which wants a display.
    const std::vector<std::string> args = tovrin::platform::utf8_arguments(argc, argv);
    const auto action = tovrin::parse_command_line(args);
    if (action == tovrin::CommandLineAction::run_verb) {
        tovrin::platform::attach_parent_console();
        return tovrin::cli::run_cli(args, tovrin::cli::system_cli_ports(dirs, settings), std::cout, std::cerr);
    }
    if (action != tovrin::CommandLineAction::open_window) {
        tovrin::platform::attach_parent_console();
        const auto text = action == tovrin::CommandLineAction::print_help ? tovrin::help_text(settings.config_path)
                                                                           : tovrin::version_text(settings.config_path);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // What fails in the background goes to tovrin.log in the settings folder.
    tovrin::install_log_sink(std::make_shared<tovrin::FileLogSink>(tovrin::log_file_path(settings.config_path)));
    QApplication app(argc, argv);
    // Wayland shells match the window to tovrin.desktop, and so to its menu icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("tovrin"));
    // After the application object: Qt makes the process per-monitor aware (v2) itself, and
    // an earlier call would leave it at v1. This only covers a Qt that did not.
    tovrin::platform::make_process_dpi_aware();
    tovrin::gui::App program(tovrin::system_services(dirs, settings));
    program.window().show();
    return app.exec();
}
