#pragma once
// The few tables of a TrueType/OpenType file that text layout reads directly:
// the table directory, 'head', 'hhea', 'maxp', the glyph boxes in 'loca' and
// 'glyf', and pair kerning from 'GPOS' or 'kern'.
//
// Every read is checked against the table it belongs to (and every table
// against the file), so a damaged file reads as "absent" or zero and nothing
// outside the bytes is ever touched. The answers are those of the common
// reading of these tables: kerning comes from the first pair-adjustment
// subtable of 'GPOS' that covers the left glyph (only x-advance pairs count),
// or, in a file without 'GPOS', from the first horizontal format-0 'kern'
// subtable; a glyph's box is the one its 'glyf' header declares.
//
// The reader keeps a view of the bytes; they must outlive it.

#include <cstdint>
#include <span>
#include <string>

class SfntTables {
public:
    struct VerticalMetrics {
        int ascent = 0;   // font units above the baseline, positive
        int descent = 0;  // font units below the baseline, negative as stored
        int lineGap = 0;
    };
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // font units, y up
    };

    // Reads the directory and the header tables. False, with the reason in
    // `error`, when the file is not a single-face sfnt, a table lies outside
    // the file, or 'head', 'hhea' or 'maxp' is missing or unusable.
    bool Open(std::span<const std::uint8_t> bytes, std::string& error);

    // A table's bytes (empty when absent).
    std::span<const std::uint8_t> Table(const char tag[5]) const;

    int UnitsPerEm() const { return unitsPerEm; }
    int GlyphCount() const { return glyphCount; }
    VerticalMetrics Vertical() const { return vertical; }
    // True when the outlines are TrueType ('glyf'); false for CFF ('OTTO').
    bool HasGlyf() const { return !glyf.empty(); }
    // The box the glyph's 'glyf' header declares; false for an empty glyph, an
    // index past the glyph count, or a location outside 'glyf'.
    bool GlyphBox(int glyph, Box& box) const;
    // Kerning between two glyph indices, in font units (negative pulls closer).
    int KernAdvance(int left, int right) const;

private:
    std::span<const std::uint8_t> file;
    std::span<const std::uint8_t> loca, glyf, gpos, kern;
    int unitsPerEm = 0;
    int glyphCount = 0;
    int indexToLocFormat = 0;
    VerticalMetrics vertical;
};
