// Build-time tool of the Windows build, compiled for the machine that builds: writes the
// program's own icon drawing as tovrin.ico for the executable's resources.
// Usage: tovrin_make_icon OUTPUT.ico SIZE...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/draw/rgba_image.h"
#include "windows_resources/icon_file.h"

namespace {

// As for the hicolor PNGs: drawn at four times the size and scaled down, since the drawing
// itself has hard pixel edges.
constexpr int OVERSAMPLE = 4;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico SIZE...\n", argv[0]);
        return 2;
    }
    std::vector<tovrin::RgbaImage> images;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 256) {
            std::fprintf(stderr, "bad icon size: %s\n", argv[i]);
            return 2;
        }
        images.push_back(tovrin::icon_file::downscale_box(tovrin::create_app_icon_image(size * OVERSAMPLE), OVERSAMPLE));
    }
    const auto bytes = tovrin::icon_file::encode_ico(images);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
