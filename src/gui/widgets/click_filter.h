#pragma once
// Runs a callback when the watched widget gets a left-button press; on_hover, when set,
// hears the pointer enter (true) and leave (false).
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <functional>

namespace tovrin::gui {

class ClickFilter : public QObject {
public:
    ClickFilter(QObject* watched, std::function<void()> fn) : QObject(watched), fn_(std::move(fn)) {
        watched->installEventFilter(this);
    }

    std::function<void(bool)> on_hover;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            fn_();
            return true;
        }
        if (on_hover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
            on_hover(event->type() == QEvent::Enter);
        return false;
    }

private:
    std::function<void()> fn_;
};

}  // namespace tovrin::gui
