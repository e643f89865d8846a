#pragma once
// Damaged copies of a real font file, each broken the way a bad disk, a cut
// download or a hostile file breaks one: cut short, overwritten with noise,
// offsets inside tables pointing outside them. Used by the text tests and to
// seed the font fuzz corpus.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace damaged_fonts {

using Bytes = std::vector<std::uint8_t>;

struct TableSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t record = 0;  // where its directory record starts
    bool found = false;
};

inline std::uint32_t U32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}
inline std::uint16_t U16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]); }
inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    if (at + 2 > b.size()) return;
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, static_cast<std::uint16_t>(v >> 16));
    Put16(b, at + 2, static_cast<std::uint16_t>(v));
}

inline TableSpan Find(const Bytes& b, const char* tag) {
    if (b.size() < 12) return {};
    const std::size_t tables = U16(b, 4);
    for (std::size_t t = 0; t < tables && 12 + t * 16 + 16 <= b.size(); ++t) {
        const std::size_t rec = 12 + t * 16;
        if (std::memcmp(b.data() + rec, tag, 4) == 0) return {U32(b, rec + 8), U32(b, rec + 12), rec, true};
    }
    return {};
}

// Noise that is the same on every run.
inline void Scramble(Bytes& b, std::size_t from, std::size_t length, std::uint32_t seed) {
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = from; i < from + length && i < b.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = static_cast<std::uint8_t>(x);
    }
}

// (name, bytes) for each kind of damage; `font` is a whole TrueType file.
inline std::vector<std::pair<std::string, Bytes>> Make(const Bytes& font) {
    std::vector<std::pair<std::string, Bytes>> out;
    auto variant = [&](const std::string& name, auto&& damage) {
        Bytes b = font;
        damage(b);
        out.emplace_back(name, std::move(b));
    };
    variant("truncated-half.ttf", [](Bytes& b) { b.resize(b.size() / 2); });
    variant("truncated-4k.ttf", [](Bytes& b) { b.resize(std::min<std::size_t>(b.size(), 4096)); });
    variant("garbage.ttf", [](Bytes& b) {
        Bytes head(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 12));
        b.assign(65536, 0);
        Scramble(b, 0, b.size(), 7);
        std::copy(head.begin(), head.end(), b.begin());
    });
    // The cmap's encoding records point far outside the table.
    variant("cmap-offsets.ttf", [](Bytes& b) {
        const TableSpan cmap = Find(b, "cmap");
        if (!cmap.found) return;
        const std::size_t records = U16(b, cmap.offset + 2);
        for (std::size_t r = 0; r < records; ++r) Put32(b, cmap.offset + 4 + r * 8 + 4, 0x7FFFFFF0u - static_cast<std::uint32_t>(r));
    });
    // The cmap subtables themselves overwritten with noise.
    variant("cmap-noise.ttf", [](Bytes& b) {
        const TableSpan cmap = Find(b, "cmap");
        if (cmap.found) Scramble(b, cmap.offset + 4, cmap.length - 4, 11);
    });
    // Glyph locations running past the end of 'glyf'.
    variant("loca-outside.ttf", [](Bytes& b) {
        const TableSpan loca = Find(b, "loca");
        const TableSpan head = Find(b, "head");
        if (!loca.found || !head.found) return;
        const bool longOffsets = U16(b, head.offset + 50) == 1;
        for (std::size_t at = loca.offset + loca.length / 3; at + 4 <= loca.offset + loca.length; at += longOffsets ? 4 : 2) {
            if (longOffsets) Put32(b, at, 0x7FFFFF00u);
            else Put16(b, at, 0xFFF0);
        }
    });
    // Every glyph program overwritten with noise.
    variant("glyf-noise.ttf", [](Bytes& b) {
        const TableSpan glyf = Find(b, "glyf");
        if (glyf.found) Scramble(b, glyf.offset, glyf.length, 13);
    });
    // Kerning lookups pointing outside 'GPOS'.
    variant("gpos-offsets.ttf", [](Bytes& b) {
        const TableSpan gpos = Find(b, "GPOS");
        if (!gpos.found) return;
        const std::size_t lookups = gpos.offset + U16(b, gpos.offset + 8);
        const std::size_t count = U16(b, lookups);
        for (std::size_t i = 0; i < count; ++i) Put16(b, lookups + 2 + 2 * i, static_cast<std::uint16_t>(0xFFF0 - i));
    });
    variant("gpos-noise.ttf", [](Bytes& b) {
        const TableSpan gpos = Find(b, "GPOS");
        if (gpos.found) Scramble(b, gpos.offset + 10, gpos.length - 10, 17);
    });
    // Header counts far larger than the tables behind them.
    variant("counts-huge.ttf", [](Bytes& b) {
        const TableSpan maxp = Find(b, "maxp");
        const TableSpan hhea = Find(b, "hhea");
        if (maxp.found) Put16(b, maxp.offset + 4, 0xFFFF);
        if (hhea.found) Put16(b, hhea.offset + 34, 0xFFFF);
    });
    variant("em-zero.ttf", [](Bytes& b) {
        const TableSpan head = Find(b, "head");
        if (head.found) Put16(b, head.offset + 18, 0);
    });
    // Every table moved one byte along: all of them misread.
    variant("tables-shifted.ttf", [](Bytes& b) {
        const std::size_t tables = U16(b, 4);
        for (std::size_t t = 0; t < tables; ++t) {
            const std::size_t rec = 12 + t * 16;
            if (U32(b, rec + 8) + U32(b, rec + 12) + 1 <= b.size()) Put32(b, rec + 8, U32(b, rec + 8) + 1);
        }
    });
    // Every glyph location the same: each glyph is an empty outline. The face
    // loads and draws nothing at all.
    variant("outlines-empty.ttf", [](Bytes& b) {
        const TableSpan loca = Find(b, "loca");
        const TableSpan head = Find(b, "head");
        if (!loca.found || !head.found) return;
        const bool longOffsets = U16(b, head.offset + 50) == 1;
        for (std::size_t at = loca.offset; at + 4 <= loca.offset + loca.length; at += longOffsets ? 4 : 2) {
            if (longOffsets) Put32(b, at, 0);
            else Put16(b, at, 0);
        }
    });
    // Every glyph's contour count zeroed: outlines that hold no contour.
    variant("glyf-zeroed.ttf", [](Bytes& b) {
        const TableSpan glyf = Find(b, "glyf");
        if (glyf.found) std::fill(b.begin() + static_cast<std::ptrdiff_t>(glyf.offset),
                                  b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), glyf.offset + glyf.length)), 0);
    });
    // A table record claiming bytes past the end of the file.
    variant("directory-outside.ttf", [](Bytes& b) { Put32(b, 12 + 12, 0x7FFFFFFFu); });
    return out;
}

}  // namespace damaged_fonts
