#pragma once
// What the tool-window tests share: a press on a canvas button and an environment variable
// set for one test.
#include <QByteArray>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <filesystem>

namespace tovrin::testing {

// A left press delivered to the button itself, wherever the window manager put the window.
inline void press_button(QWidget* button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 19), button->mapToGlobal(QPointF(40, 19)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
}

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::filesystem::path& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        const auto u8 = value.u8string();
        qputenv(name, QByteArray(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size())));
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace tovrin::testing
