// spritesheet: paints every sprite the game asks for and writes each one as a
// PNG, a manifest of them and one contact sheet for looking at them all at once.
//
//   spritesheet [output-folder]      (default: spritesheet/ in the current folder)
//
// Files: <key>.png for each sprite, manifest.csv (key, file, width, height,
// pixels per unit, cell on the contact sheet) and contact_sheet.png, where each
// sprite sits on a grey checker so translucent pixels show, enlarged by the
// largest whole factor (nearest pixel) that fits its cell.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "Scripts/SpriteFactory.h"
#include "platform/image/PngWriter.h"

namespace {

// One line of PaintEverything's list. The use text ends up in the last column of the manifest,
// written without quoting, so it must not contain a comma.
struct Entry {
    std::string use;  // who in the game shows it
    SpritePtr sprite;
};

// These colours are shared by PaintEverything and KeysInOrder, so that a changed tint alters the
// sprite and its rebuilt key together.
constexpr Rgba White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba PanelGreen{0.12f, 0.14f, 0.12f, 0.65f};
constexpr Rgba DraftGreen{0.1f, 0.16f, 0.1f, 0.72f};
constexpr Rgba MenuBlue{0.45f, 0.78f, 0.95f, 0.88f};
constexpr Rgba BurnTint{1.0f, 0.55f, 0.25f, 1.0f};
constexpr Rgba IceTint{0.55f, 0.85f, 1.0f, 1.0f};

// Entry i here belongs to key i in KeysInOrder, so a sprite added or moved in one list needs the
// same change in the other; main compares the counts, not the order. Each entry must also be a
// distinct sprite, because main expects the factory's cache to hold as many sprites as this list.
std::vector<Entry> PaintEverything() {
    using SF = SpriteFactory;
    return {
        {"hero", SF::PlayerSprite()},
        {"second sprout", SF::HelperSprite()},
        {"weed", SF::WeedSprite()},
        {"spitter", SF::SpitterSprite()},
        {"beetle", SF::BeetleSprite()},
        {"boss", SF::BossSprite()},
        {"plain seed", SF::SeedSprite(SF::SunYellow)},
        {"burning seed", SF::SeedSprite(BurnTint)},
        {"icy seed", SF::SeedSprite(IceTint)},
        {"enemy spit", SF::SeedSprite(SF::WeedPurple)},
        {"orbiting petal", SF::PetalSprite()},
        {"flower pink", SF::FlowerDeco(SF::PetalPink)},
        {"flower yellow", SF::FlowerDeco(SF::SunYellow)},
        {"flower cream", SF::FlowerDeco(SF::Cream)},
        {"flower blue", SF::FlowerDeco(SF::SkyBlue)},
        {"floor", SF::FloorSprite()},
        {"border bars", SF::Solid(SF::Cream)},
        {"joystick base", SF::RoundedRect(White.WithAlpha(0.2f), 128, 128, 0.5f)},
        {"joystick knob", SF::RoundedRect(White.WithAlpha(0.55f), 96, 96, 0.5f)},
        {"draft panel", SF::RoundedRect(DraftGreen, 128, 128, 0.05f)},
        {"draft card", SF::RoundedRect(SF::Cream, 128, 160, 0.1f)},
        {"menu panel", SF::RoundedRect(MenuBlue, 128, 128, 0.03f)},
        {"PLAY button", SF::RoundedRect(SF::GrassGreen, 128, 64, 0.22f)},
        {"Play Again button", SF::RoundedRect(SF::SunYellow, 128, 64, 0.22f)},
        {"Main Menu button", SF::RoundedRect(SF::PetalPink, 128, 64, 0.22f)},
        {"health panel", SF::RoundedRect(PanelGreen, 128, 48, 0.35f)},
        {"health fill", SF::RoundedRect(SF::GrassGreen, 96, 32, 0.4f)},
        {"boss bar panel", SF::RoundedRect(PanelGreen, 128, 32, 0.4f)},
        {"boss bar fill", SF::RoundedRect(SF::ShroomRed, 96, 32, 0.4f)},
        {"end panel", SF::RoundedRect(SF::Cream, 128, 128, 0.08f)},
        // No caller in the game; shown so the shape can still be judged.
        {"blob (unused)", SF::Blob(SF::SlimeBlue, {0.25f, 0.55f, 0.8f, 1.0f}, 64)},
    };
}

// The cache key a sprite was stored under (the factory does not hand keys out,
// so they are rebuilt here from what was asked for).
std::vector<std::string> KeysInOrder() {
    using SF = SpriteFactory;
    const std::string cream = SF::KeyText(SF::Cream);
    // Each key also becomes a file name, so two equal keys would make one PNG overwrite the other.
    // The rr_ keys carry colour and pixel size but no corner radius, so two rectangles that differ
    // only in radius would collide.
    return {
        "player", "helper", "weed", "spitter", "beetle", "boss",
        "seed_" + SF::KeyText(SF::SunYellow), "seed_" + SF::KeyText(BurnTint),
        "seed_" + SF::KeyText(IceTint), "seed_" + SF::KeyText(SF::WeedPurple),
        "petal",
        "deco_" + SF::KeyText(SF::PetalPink), "deco_" + SF::KeyText(SF::SunYellow),
        "deco_" + cream, "deco_" + SF::KeyText(SF::SkyBlue),
        "floor",
        "solid_" + cream,
        "rr_" + SF::KeyText(White.WithAlpha(0.2f)) + "_128x128",
        "rr_" + SF::KeyText(White.WithAlpha(0.55f)) + "_96x96",
        "rr_" + SF::KeyText(DraftGreen) + "_128x128",
        "rr_" + cream + "_128x160",
        "rr_" + SF::KeyText(MenuBlue) + "_128x128",
        "rr_" + SF::KeyText(SF::GrassGreen) + "_128x64",
        "rr_" + SF::KeyText(SF::SunYellow) + "_128x64",
        "rr_" + SF::KeyText(SF::PetalPink) + "_128x64",
        "rr_" + SF::KeyText(PanelGreen) + "_128x48",
        "rr_" + SF::KeyText(SF::GrassGreen) + "_96x32",
        "rr_" + SF::KeyText(PanelGreen) + "_128x32",
        "rr_" + SF::KeyText(SF::ShroomRed) + "_96x32",
        "rr_" + cream + "_128x128",
        "blob_" + SF::KeyText(SF::SlimeBlue) + "_64",
    };
}

// A cell less its margin on both sides leaves 272 - 2 * 8 = 256 pixels for a sprite. The cell is
// also a whole number of checks wide, 272 / 8 = 34, so the checker looks the same in each cell.
constexpr int CellSize = 272;
constexpr int CellMargin = 8;
constexpr int SheetColumns = 6;
constexpr int CheckSize = 8;

// Bottom-up RGBA8 canvas, like a texture.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;

    // The width is widened to size_t before multiplying, so the byte count is not worked out in
    // int. Every byte starts at 255, which is opaque white.
    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4u, 255) {}

    // Points at the four bytes of one pixel, with row 0 at the bottom. There is no range check, so
    // x and y must lie inside the canvas. In a sheet 1632 wide, (3, 2) starts at byte (2 * 1632 +
    // 3) * 4 = 13068.
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4u]; }
};

// Grey checker behind every cell, darker frame between cells.
void PaintBackground(Canvas& sheet) {
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            int cx = x % CellSize;
            int cy = y % CellSize;
            // The frame takes the outer half of the margin, columns and rows 0 to 3 and 268 to 271
            // of a cell. The inner half stays checkered, so a sprite at full size does not touch
            // the frame.
            bool frame = cx < CellMargin / 2 || cy < CellMargin / 2 || cx >= CellSize - CellMargin / 2 ||
                         cy >= CellSize - CellMargin / 2;
            // The tone follows from the parity of the check's column plus row: pixel (8, 0) gives
            // 1 + 0, odd, so 185, and (8, 8) gives 1 + 1, even, so 150.
            std::uint8_t g = frame ? 70 : (((x / CheckSize + y / CheckSize) % 2 == 0) ? 150 : 185);
            std::uint8_t* p = sheet.At(x, y);
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    }
}

// Alpha-composites the sprite's texture into its cell, centred.
void PlaceSprite(Canvas& sheet, const Texture& tex, int cellX, int cellY) {
    // The largest whole factor that fits the cell, so small seeds and petals
    // can be judged pixel by pixel beside the big sprites.
    const int longest = std::max(tex.Width(), tex.Height());
    const int inner = CellSize - 2 * CellMargin;
    // Integer division rounds down, so a longest side of 96 gives 256 / 96 = 2. Above 256 the
    // quotient is 0 and is raised to 1, as a zero factor would draw nothing and then divide by
    // zero further on.
    const int scale = std::max(1, inner / longest);
    const int drawnW = tex.Width() * scale;
    const int drawnH = tex.Height() * scale;
    // Centres the enlarged picture in the cell. A 128 by 64 texture gets factor 2 and becomes 256
    // by 128, which leaves offsets of 8 and 72 pixels.
    const int originX = cellX * CellSize + (CellSize - drawnW) / 2;
    const int originY = cellY * CellSize + (CellSize - drawnH) / 2;
    const std::uint8_t* src = tex.Data();
    for (int y = 0; y < drawnH; ++y) {
        for (int x = 0; x < drawnW; ++x) {
            // Dividing the drawn position by the factor repeats each source pixel as a square
            // block, without blending neighbours. Texture row y lands on canvas row y in the same
            // order, so both have to be bottom-up.
            const std::uint8_t* s = src + (static_cast<std::size_t>(y / scale) * tex.Width() + x / scale) * 4u;
            std::uint8_t* d = sheet.At(originX + x, originY + y);
            const int a = s[3];
            // Adding 127 before dividing rounds to the nearest value. Source 200 at alpha 128 over
            // 150 gives (25600 + 19050 + 127) / 255 = 175. Alpha 0 leaves the checker unchanged
            // and 255 replaces it. The canvas alpha is not touched, so the sheet stays opaque.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "spritesheet";
    auto usage = [&](FILE* to) {
        std::fprintf(to,
                     "Usage: %s [OUTPUT-FOLDER]\n"
                     "\n"
                     "Paints every sprite Mossglade uses into OUTPUT-FOLDER (default: ./spritesheet) as\n"
                     "PNG files, with manifest.csv (key, size, pixels per unit, use) and contact_sheet.png.\n"
                     "  --help     show this help and exit\n"
                     "  --version  show the version and exit\n",
                     name.c_str());
    };
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("mossglade-spritesheet %s\n", MOSSGLADE_VERSION);
        return 0;
    }
    // Anything else that starts with two dashes is refused, so a mistyped option does not become a
    // folder of that name. The test stops at the first character for an empty argument.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] == '-')) {
        usage(stderr);
        return 2;
    }
    const std::filesystem::path outDir = argc == 2 ? argv[1] : "spritesheet";
    std::error_code ec;
    // Its return value is false for a folder that already exists, so it is no sign of failure. The
    // error code is checked instead, together with whether the path really is a folder.
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "spritesheet: cannot create folder '%s': %s\n", outDir.string().c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    const std::vector<Entry> entries = PaintEverything();
    const std::vector<std::string> keys = KeysInOrder();
    // The loop below indexes keys by entry, so a difference in length has to stop the program
    // before any file is written.
    if (keys.size() != entries.size()) {
        std::fprintf(stderr, "spritesheet: %zu sprites but %zu keys\n", entries.size(), keys.size());
        return 1;
    }

    // Rounds up so that a partly filled last row gets its space: 31 sprites in 6 columns give (31
    // + 5) / 6 = 6 rows.
    const int rows = static_cast<int>((entries.size() + SheetColumns - 1) / SheetColumns);
    Canvas sheet(SheetColumns * CellSize, rows * CellSize);
    PaintBackground(sheet);

    std::ofstream manifest(outDir / "manifest.csv", std::ios::trunc);
    if (!manifest) {
        std::fprintf(stderr, "spritesheet: cannot write '%s'\n", (outDir / "manifest.csv").string().c_str());
        return 1;
    }
    manifest << "key,file,width,height,pixelsPerUnit,sheetColumn,sheetRowFromTop,use\n";

    // Failed writes are counted, not fatal, so one bad file does not keep the others from being
    // produced; any failure makes the exit code 1.
    int failures = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Texture& tex = *entries[i].sprite->GetTexture();
        const std::string file = keys[i] + ".png";
        if (!PngWriter::Write((outDir / file).string(), tex)) {
            std::fprintf(stderr, "spritesheet: cannot write '%s'\n", (outDir / file).string().c_str());
            ++failures;
        }
        // Sprite 8 falls in column 2, row 1 from the top, which is canvas row 6 - 1 - 1 = 4 on a
        // sheet of 6 rows. The manifest gets the row from the top, as a viewer of the picture
        // counts it.
        const int column = static_cast<int>(i) % SheetColumns;
        const int rowFromTop = static_cast<int>(i) / SheetColumns;
        // The canvas is bottom-up: the first row of cells sits at the top.
        PlaceSprite(sheet, tex, column, rows - 1 - rowFromTop);
        manifest << keys[i] << ',' << file << ',' << tex.Width() << ',' << tex.Height() << ','
                 << entries[i].sprite->PixelsPerUnit() << ',' << column << ',' << rowFromTop << ','
                 << entries[i].use << '\n';
    }
    // Closed explicitly so that an error in the final flush is seen by the test below.
    manifest.close();
    if (manifest.fail()) {
        std::fprintf(stderr, "spritesheet: writing the manifest failed\n");
        ++failures;
    }
    if (!PngWriter::Write((outDir / "contact_sheet.png").string(), sheet.width, sheet.height, sheet.rgba.data())) {
        std::fprintf(stderr, "spritesheet: cannot write the contact sheet\n");
        ++failures;
    }
    // A difference here means that two entries came from one cached sprite, or that painting
    // stored sprites the list does not name.
    if (SpriteFactory::CacheSize() != entries.size()) {
        std::fprintf(stderr, "spritesheet: the cache holds %zu sprites, %zu were asked for\n",
                     SpriteFactory::CacheSize(), entries.size());
        ++failures;
    }
    std::printf("spritesheet: %zu sprites written to %s\n", entries.size(), outDir.string().c_str());
    return failures == 0 ? 0 : 1;
}
