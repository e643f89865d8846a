/*
 * Reads header values, glyph boxes and pair kerning straight from the bytes of a font file. Open
 * must succeed first: it checks the table directory, then fills the fields and table views that
 * the other methods use. Reads go through View, which turns an out-of-range access into zero plus
 * a flag. KernAdvance picks GPOS or kern, and the helpers above it binary-search the sorted lists
 * inside those tables. Results stay in font units, so scaling is up to the caller.
 */
#include "platform/text/SfntTables.h"

#include <cstring>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Big-endian reads that answer 0 (and mark the view bad) past the end.
struct View {
    Bytes b;
    // Mutable because the reads are const. The flag belongs to one view: a view made by From does
    // not pass its failures back to its parent.
    mutable bool bad = false;

    // Subtracting after the first test avoids at + n, which could wrap around for a huge offset.
    bool Has(std::size_t at, std::size_t n) const { return at <= b.size() && b.size() - at >= n; }
    std::uint16_t U16(std::size_t at) const {
        if (!Has(at, 2)) {
            bad = true;
            return 0;
        }
        return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
    }
    // Reinterprets the same 16 bits as signed: 0xFF38 reads as -200.
    std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const {
        if (!Has(at, 4)) {
            bad = true;
            return 0;
        }
        return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
               std::uint32_t{b[at + 3]};
    }
    // The bytes from `at` to the end of this view (empty past the end).
    View From(std::size_t at) const {
        // The result starts out bad, so loops that test the flag stop at once.
        if (at > b.size()) return View{{}, true};
        return View{b.subspan(at)};
    }
};

constexpr int NotCovered = -1;

// Index of `glyph` in an OpenType coverage table, or NotCovered.
int CoverageIndex(const View& table, int glyph) {
    const std::uint16_t format = table.U16(0);
    if (format == 1) {
        // Format 1 is a sorted list of glyph ids, and the position found is the coverage index. A
        // count of 0 makes hi -1, so the loop is skipped.
        int lo = 0, hi = static_cast<int>(table.U16(2)) - 1;
        // Testing bad ends the search after a read past the end, when the zero it returned would
        // otherwise steer the next step.
        while (lo <= hi && !table.bad) {
            const int mid = (lo + hi) / 2;
            const int id = table.U16(4 + 2 * static_cast<std::size_t>(mid));
            if (glyph < id) hi = mid - 1;
            else if (glyph > id) lo = mid + 1;
            else return mid;
        }
    } else if (format == 2) {
        int lo = 0, hi = static_cast<int>(table.U16(2)) - 1;
        while (lo <= hi && !table.bad) {
            const int mid = (lo + hi) / 2;
            // Six-byte records hold first glyph, last glyph and the first one's index. For a range
            // 40 to 49 starting at index 7, glyph 43 gives 7 + 43 - 40 = 10.
            const std::size_t rec = 4 + 6 * static_cast<std::size_t>(mid);
            const int start = table.U16(rec);
            const int end = table.U16(rec + 2);
            if (glyph < start) hi = mid - 1;
            else if (glyph > end) lo = mid + 1;
            else return table.U16(rec + 4) + glyph - start;
        }
    }
    return NotCovered;
}

// The class of `glyph` in a class definition table: 0 when unlisted, -1 for
// an unknown format.
int GlyphClass(const View& table, int glyph) {
    const std::uint16_t format = table.U16(0);
    if (format == 1) {
        const int start = table.U16(2);
        const int count = table.U16(4);
        // Format 1 lists classes for consecutive glyphs: with start 30, glyph 32 reads the entry
        // at byte 6 + 2 * 2 = 10.
        if (glyph >= start && glyph < start + count) return table.U16(6 + 2 * static_cast<std::size_t>(glyph - start));
        return 0;
    }
    if (format == 2) {
        int lo = 0, hi = static_cast<int>(table.U16(2)) - 1;
        while (lo <= hi && !table.bad) {
            const int mid = (lo + hi) / 2;
            const std::size_t rec = 4 + 6 * static_cast<std::size_t>(mid);
            const int start = table.U16(rec);
            const int end = table.U16(rec + 2);
            if (glyph < start) hi = mid - 1;
            else if (glyph > end) lo = mid + 1;
            else return table.U16(rec + 4);
        }
        return 0;
    }
    return -1;
}

// x-advance pair kerning from GPOS lookups of type 2 (pair adjustment) whose
// value records carry only the first glyph's x advance.
int GposKern(const View& gpos, int left, int right) {
    // Anything but version 1.0 counts as having no kerning.
    if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return 0;
    const View lookups = gpos.From(gpos.U16(8));
    const int lookupCount = lookups.U16(0);
    for (int i = 0; i < lookupCount && !lookups.bad; ++i) {
        const View lookup = lookups.From(lookups.U16(2 + 2 * static_cast<std::size_t>(i)));
        if (lookup.U16(0) != 2) continue;
        const int subtables = lookup.U16(4);
        for (int s = 0; s < subtables && !lookup.bad; ++s) {
            const View sub = lookup.From(lookup.U16(6 + 2 * static_cast<std::size_t>(s)));
            const int coverage = CoverageIndex(sub.From(sub.U16(2)), left);
            // A subtable that does not cover the left glyph has no say, so the search moves on to
            // the next one.
            if (coverage == NotCovered) continue;
            const std::uint16_t format = sub.U16(0);
            // Value format 4 means x advance alone, and 0 means nothing for the second glyph. The
            // fixed strides below depend on this: four bytes per pair in format 1, two bytes per
            // class cell in format 2.
            const bool xAdvanceOnly = sub.U16(4) == 4 && sub.U16(6) == 0;
            if (format == 1) {
                if (!xAdvanceOnly) return 0;
                const int pairSets = sub.U16(8);
                const View pairSet = sub.From(sub.U16(10 + 2 * static_cast<std::size_t>(coverage)));
                if (coverage >= pairSets) return 0;
                // Pairs in a set are sorted by second glyph, so right can be found by halving.
                int lo = 0, hi = static_cast<int>(pairSet.U16(0)) - 1;
                while (lo <= hi && !pairSet.bad) {
                    const int mid = (lo + hi) / 2;
                    const std::size_t rec = 2 + 4 * static_cast<std::size_t>(mid);
                    const int second = pairSet.U16(rec);
                    if (right < second) hi = mid - 1;
                    else if (right > second) lo = mid + 1;
                    else return pairSet.S16(rec + 2);
                }
                continue;  // not in this pair set: a later subtable may have it
            }
            if (format == 2) {
                if (!xAdvanceOnly) return 0;
                const int class1 = GlyphClass(sub.From(sub.U16(8)), left);
                const int class2 = GlyphClass(sub.From(sub.U16(10)), right);
                const int class1Count = sub.U16(12);
                const int class2Count = sub.U16(14);
                // Also catches the -1 that GlyphClass returns for an unknown format, before it
                // could be used in the offset.
                if (class1 < 0 || class1 >= class1Count || class2 < 0 || class2 >= class2Count) return 0;
                // The matrix is stored row by row, one row per left class. With class1 2, class2 3
                // and five right classes, the cell is 2 * 5 + 3 = 13, at byte 16 + 26 = 42.
                const std::size_t at = 16 + 2 * (static_cast<std::size_t>(class1) * class2Count + class2);
                // Final even when it is 0: class 0 takes in unlisted glyphs, so a covering class
                // subtable has an answer for the pair and later ones are not consulted.
                return sub.S16(at);
            }
            return 0;
        }
    }
    return 0;
}

// The first subtable of a version-0 'kern' table, when it is horizontal
// format 0: a sorted list of (left, right, value) pairs.
int KernTableKern(const View& kern, int left, int right) {
    // Needs at least one subtable, and the first one's coverage word must be exactly 1:
    // horizontal, format 0, no other flags.
    if (kern.U16(2) < 1 || kern.U16(8) != 1) return 0;
    // Same layout as the stored pair read as one 32-bit number, so one comparison orders by left
    // and then by right. Left 36 and right 57 make 36 * 65536 + 57 = 2359353.
    const std::uint32_t needle = (static_cast<std::uint32_t>(left) << 16) | static_cast<std::uint32_t>(right);
    int lo = 0, hi = static_cast<int>(kern.U16(10)) - 1;
    while (lo <= hi && !kern.bad) {
        const int mid = (lo + hi) / 2;
        // The pairs follow a 4-byte table header and a 14-byte subtable header, hence 18. A record
        // is two glyph ids and a signed value.
        const std::size_t rec = 18 + 6 * static_cast<std::size_t>(mid);
        const std::uint32_t straw = kern.U32(rec);
        if (needle < straw) hi = mid - 1;
        else if (needle > straw) lo = mid + 1;
        else return kern.S16(rec + 4);
    }
    return 0;
}

}  // namespace

// Starts by resetting the object, so nothing from an earlier font survives. A failure after file
// is set leaves the fields partly filled, so the other methods are meant for use after a true
// result.
bool SfntTables::Open(std::span<const std::uint8_t> bytes, std::string& error) {
    *this = SfntTables{};
    const View f{bytes};
    constexpr std::size_t headerBytes = 12;
    constexpr std::size_t recordBytes = 16;
    if (bytes.size() < headerBytes) {
        error = "file too short to be a font";
        return false;
    }
    const std::uint32_t tag = f.U32(0);
    const bool trueType = tag == 0x00010000u || tag == 0x74727565u /* 'true' */;
    const bool openType = tag == 0x4F54544Fu /* 'OTTO' */;
    if (!trueType && !openType) {
        error = "not a TrueType font file";
        return false;
    }
    const std::size_t tables = f.U16(4);
    if (tables == 0 || !f.Has(headerBytes, tables * recordBytes)) {
        error = "font table directory is damaged";
        return false;
    }
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t rec = headerBytes + t * recordBytes;
        // 64-bit values keep the sum below from wrapping: offset 0xFFFFFFF0 plus length 0x20 would
        // come out as 0x10 in 32 bits and pass.
        const std::uint64_t offset = f.U32(rec + 8);
        const std::uint64_t length = f.U32(rec + 12);
        if (offset + length > bytes.size()) {
            error = "font file is truncated (a table lies past the end)";
            return false;
        }
    }
    // Must come before the Table calls below, which search this view.
    file = bytes;

    const View head{Table("head")};
    const View hhea{Table("hhea")};
    const View maxp{Table("maxp")};
    // The minimum lengths cover the fixed offsets read from these tables below.
    if (!head.Has(0, 54) || !hhea.Has(0, 36) || !maxp.Has(0, 6)) {
        error = "font header tables are missing or damaged";
        return false;
    }
    unitsPerEm = head.U16(18);
    indexToLocFormat = head.S16(50);
    // Rejecting 0 here also protects callers that divide by the em size.
    if (unitsPerEm < 16 || unitsPerEm > 16384) {
        error = "font has an impossible em size";
        return false;
    }
    vertical = {hhea.S16(4), hhea.S16(6), hhea.S16(8)};
    glyphCount = maxp.U16(4);
    // For an OpenType file with CFF outlines, glyf stays empty, which is how HasGlyf tells the two
    // kinds apart. The length of loca is not tested here; GlyphBox finds a short one through its
    // view.
    if (trueType) {
        loca = Table("loca");
        glyf = Table("glyf");
        if (glyf.empty() || (indexToLocFormat != 0 && indexToLocFormat != 1)) {
            error = "font glyph tables are missing or damaged";
            return false;
        }
    }
    gpos = Table("GPOS");
    kern = Table("kern");
    return true;
}

// The first record with a matching tag wins. An absent table and one of length zero both come back
// empty.
std::span<const std::uint8_t> SfntTables::Table(const char tag[5]) const {
    const View f{file};
    const std::size_t tables = f.U16(4);
    for (std::size_t t = 0; t < tables && !file.empty(); ++t) {
        const std::size_t rec = 12 + t * 16;
        if (!f.Has(rec, 16)) break;
        if (std::memcmp(file.data() + rec, tag, 4) != 0) continue;
        const std::size_t offset = f.U32(rec + 8);
        const std::size_t length = f.U32(rec + 12);
        if (offset > file.size() || file.size() - offset < length) return {};
        return file.subspan(offset, length);
    }
    return {};
}

bool SfntTables::GlyphBox(int glyph, Box& box) const {
    if (glyph < 0 || glyph >= glyphCount || glyf.empty()) return false;
    const View l{loca};
    const std::size_t g = static_cast<std::size_t>(glyph);
    std::size_t start = 0, end = 0;
    // A glyph's data runs from its own loca entry to the next one. Format 0 stores half the offset
    // in 16 bits, so an entry of 300 means byte 600; format 1 stores the full offset in 32 bits.
    if (indexToLocFormat == 0) {
        start = std::size_t{l.U16(g * 2)} * 2;
        end = std::size_t{l.U16(g * 2 + 2)} * 2;
    } else {
        start = l.U32(g * 4);
        end = l.U32(g * 4 + 4);
    }
    // Equal offsets mean the glyph has no outline, as is usual for a space.
    if (l.bad || start == end) return false;
    const View outline{glyf};
    if (!outline.Has(start, 10)) return false;
    // The first two bytes hold the contour count, so the box starts at byte 2.
    box = {outline.S16(start + 2), outline.S16(start + 4), outline.S16(start + 6), outline.S16(start + 8)};
    return true;
}

int SfntTables::KernAdvance(int left, int right) const {
    // A GPOS table settles the matter even when it yields 0; kern is not tried as a fallback.
    if (!gpos.empty()) return GposKern(View{gpos}, left, right);
    if (!kern.empty()) return KernTableKern(View{kern}, left, right);
    return 0;
}
