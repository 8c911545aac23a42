// Build tool: writes the application icon as a PNG of the given size, drawn by the same code as the
// tray icon, so the installed icons and the tray never drift apart.
//   tilary-icon-render <size> <output.png>

#include "Tilary/Qt/TilaryTrayIconArt.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || size < 8 || size > 1024) {
        std::fprintf(stderr, "%s: size must be a whole number from 8 to 1024\n", argv[0]);
        return 2;
    }
    const QImage image = tilary::qt::drawTilaryGridIcon(static_cast<int>(size));
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
