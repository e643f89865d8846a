// icons: paints the game's icons from the hero's own sprite (GameIcon), for
// the web page and for the desktop menu.
//
//   icons --web DIR            icon-180.png (iOS home screen), icon-192.png and
//                              icon-512.png (web-app manifest, "any maskable")
//   icons --hicolor DIR NAME   DIR/<N>x<N>/apps/NAME.png for N = 16, 22, 24, 32,
//                              48, 64, 128, 256 and 512 (the freedesktop.org
//                              hicolor theme's layout)

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/compose/GameIcon.h"
#include "platform/image/PngWriter.h"

namespace {

constexpr const char* UsageText =
    "usage: icons --web DIR\n"
    "       icons --hicolor DIR NAME\n";

bool WriteIcon(const std::filesystem::path& path, int size, IconShape shape) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    GameIcon icon = GameIcon::Paint(size, shape);
    if (icon.rgba.empty()) {
        std::fprintf(stderr, "icons: the hero sprite could not be painted\n");
        return false;
    }
    if (!PngWriter::Write(path.string(), size, size, icon.rgba.data())) {
        std::fprintf(stderr, "icons: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--web") == 0) {
        std::filesystem::path folder = argv[2];
        for (int size : {180, 192, 512}) {
            if (!WriteIcon(folder / ("icon-" + std::to_string(size) + ".png"), size, IconShape::Maskable)) return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--hicolor") == 0 && argv[3][0] != '\0') {
        std::filesystem::path folder = argv[2];
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            std::string dim = std::to_string(size) + "x" + std::to_string(size);
            if (!WriteIcon(folder / dim / "apps" / (std::string(argv[3]) + ".png"), size, IconShape::Tile)) return 1;
        }
        return 0;
    }
    std::fputs(UsageText, stderr);
    return 2;
}
