// Build-time tool: writes the program's own icon drawing as the hicolor theme's PNGs, so the
// menu shows the same icon as the window. Usage: tovrin_render_icons OUTPUT_DIR SIZE...
// (OUTPUT_DIR/NxN/apps/tovrin.png for each size).
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/draw/rgba_image.h"

namespace {

// Drawn at four times the size and scaled down, as the window's other generated images are:
// the drawing itself has hard pixel edges.
constexpr int OVERSAMPLE = 4;

QImage render(int size) {
    const auto drawn = tovrin::create_app_icon_image(size * OVERSAMPLE);
    QImage image(drawn.width(), drawn.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const auto c = drawn.at(x, y);
            image.setPixelColor(x, y, QColor(c.r, c.g, c.b, c.a));
        }
    }
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "bad icon size: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = dir + QStringLiteral("/tovrin.png");
        if (!QDir().mkpath(dir) || !render(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
