#include <QApplication>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "helpers/test_watchdog.h"
#endif

namespace {
// A fatal Qt error must end the test program with a message, never wait on a message box
// nobody can see (under Wine such a box hangs the whole run).
void log_to_console(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(3);
    }
}
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Bare line feeds, as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    qInstallMessageHandler(log_to_console);
#ifdef _WIN32
    // Wine hands no QT_* variable to the program: TOVRIN_TEST_PLATFORM picks the plugin
    // there (the real windows one unless told otherwise; this Qt has no offscreen plugin).
    const QByteArray platform = qgetenv("TOVRIN_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("windows") : platform);
#else
    // Qt's offscreen screen is 800 x 800 unless told otherwise; the window fits the screen it is
    // given, so the tests get the 1920 x 1080 screen they get under Wine's X display too.
    QTemporaryFile screens;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && screens.open()) {
        screens.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                      R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    } else if (platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    // Many tests share one program under Wine: one that hangs is named, not only the program.
    return tovrin::test::run_all_tests_watched();
#else
    return RUN_ALL_TESTS();
#endif
}
