// Build tool: turns one image of the program's icon into a file of the desktop's icon theme: a
// PNG of the image itself or enlarged to SIZE pixels, or an SVG of its pixels.
#include "ThemeIcon.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

// Returns 2, the exit status for wrong arguments; files that cannot be read or written give 1.
int Usage(const char* program)
{
    std::fprintf(stderr,
        "usage: %s ICON.xpm OUTPUT.png [SIZE]\n"
        "       %s ICON.xpm OUTPUT.svg\n",
        program, program);
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // argc may be 0, in which case argv[0] is null and must not be printed.
    const char* program = argc > 0 ? argv[0] : "quorvel-icon-export";
    if (argc < 3 || argc > 4)
        return Usage(program);
    const std::string_view output = argv[2];
    const bool svg = output.ends_with(".svg");
    if (!svg && !output.ends_with(".png"))
        return Usage(program);
    // SIZE applies to PNG output only.
    if (svg && argc == 4)
        return Usage(program);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, argv[1]);
        return 1;
    }

    if (svg) {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << IconSvg(image);
        // Closing flushes the buffered data, so the test below also catches an error that appears
        // only at the last write.
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
            return 1;
        }
        return 0;
    }
    // Without SIZE the image keeps its own dimensions and need not be square.
    int size = image.width();
    if (argc == 4) {
        char* end = nullptr;
        const long asked = std::strtol(argv[3], &end, 10);
        // Refuses text without digits, trailing characters as in "48px", and sizes below the
        // image's own. A number too large for long comes back as LONG_MAX and fails the upper
        // bound. For a 32 by 32 image, 32 to 1024 is accepted.
        if (end == argv[3] || *end != '\0' || asked < image.width() || asked > 1024
            || image.width() != image.height()) {
            std::fprintf(
                stderr, "%s: SIZE must be a number from the square image's size to 1024: %s\n", program, argv[3]);
            return 2;
        }
        size = static_cast<int>(asked);
    }
    // An unchanged size skips the enlargement and saves the image as it was loaded.
    const QImage png = size == image.width() ? image : EnlargedIcon(image, size);
    if (!png.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
        return 1;
    }
    return 0;
}
