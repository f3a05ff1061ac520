// A yardstick for bench/idle_cpu.sh: a window that changes a strip the size of the Internet
// card's wave every 25 ms and draws nothing else, each frame one flat colour. What it costs is
// what Qt and the display charge for a frame of that size, before any drawing of ours.
//   IDLE_APP=build/release/bench/frame_floor bash bench/idle_cpu.sh 20
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "core/monitoring/dashboard.h"

namespace {

constexpr int CARD_W = 204;

class Strip : public QWidget {
public:
    explicit Strip(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void step() {
        ++frame_;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), frame_ % 2 ? QColor(0x1e, 0x29, 0x3b) : QColor(0x1f, 0x2a, 0x3c));
    }

private:
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Tovrin frame floor");
    window.resize(1180, 730);
    const tovrin::draw::Bounds a = tovrin::network_wave_area(CARD_W);
    auto* strip = new Strip(&window);
    strip->setGeometry(300, 200, static_cast<int>(a.x2 - a.x1), static_cast<int>(a.y2 - a.y1));
    window.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, strip, &Strip::step);
    timer.start(25);
    return app.exec();
}
