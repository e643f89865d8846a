/*
 * Turns a string into glyph quads in stages: characters are decoded and swapped for ones the face
 * can show, broken into measured lines, and the block and each line are then aligned before a pen
 * walks the drawn lines. The line breaker builds one line at a time in shared members, which
 * Append grows and Emit stores and resets. Breaking and drawing add up the same advances and
 * kerning, so a line's measured width matches where its glyphs land.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/GlyphAtlas.h"
#include "platform/text/Utf8.h"

namespace {

// Widths are compared with a little slack so a line that measures exactly the
// box width (up to float noise) is not pushed onto the next line.
constexpr float FitSlack = 0.01f;
// A line whose bottom pokes out of the box by less than this still counts as
// fitting; pixel rounding of box edges must not make a label lose its only line.
constexpr float HeightSlack = 0.5f;

bool IsSpace(char32_t c) { return c == U' '; }

// Greedy breaker for one text: Break moves the finished lines out, so each text needs a breaker of
// its own. The font is held by reference and must outlive it.
class LineBreaker {
public:
    LineBreaker(const Font& f, int px, bool wrap, float maxWidth)
        : font(f), pixelSize(px), wrapping(wrap), limit(maxWidth + FitSlack) {}

    // Every newline ends a paragraph and every paragraph gives at least one line, so "a\n" yields
    // "a" and an empty line. `start` may then equal the text's length, which substr accepts.
    std::vector<TextLine> Break(const std::u32string& text) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find(U'\n', start);
            Paragraph(std::u32string_view(text).substr(start, end == std::u32string::npos ? std::u32string::npos : end - start));
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
        // `lines` is a member, so without the move it would be copied.
        return std::move(lines);
    }

private:
    float Advance(char32_t c) const { return font.Advance(c, pixelSize); }
    float Kern(char32_t a, char32_t b) const { return font.Kerning(a, b, pixelSize); }

    // Takes runs of spaces and runs of other characters in turn, adding each word while it fits.
    // With words 30 wide, a space of 5 and a box of 50, the second word would reach 65, so the
    // first line is emitted at width 30.
    void Paragraph(std::u32string_view para) {
        lineText.clear();
        fullWidth = 0.0f;
        trimmedWidth = 0.0f;
        trimmedLength = 0;
        bool continuation = false;
        std::size_t i = 0;
        while (i < para.size()) {
            std::size_t j = i;
            const bool spaces = IsSpace(para[i]);
            while (j < para.size() && IsSpace(para[j]) == spaces) ++j;
            const std::u32string_view token = para.substr(i, j - i);
            i = j;
            if (spaces) {
                // Spaces may hang past the edge; after a wrap they are dropped.
                if (continuation && lineText.empty()) continue;
                Append(token);
                continue;
            }
            const float wordWidth = Measure(token);
            // Starts from fullWidth, not trimmedWidth: spaces before a word count once the word
            // joins them on the line.
            const float joined = lineText.empty() ? wordWidth : fullWidth + Kern(lineText.back(), token.front()) + wordWidth;
            if (!wrapping || joined <= limit) {
                Append(token);
                continue;
            }
            // A line holding only spaces, or nothing, is cleared instead of emitted, so an
            // overlong first word does not leave a blank line above it.
            if (trimmedLength > 0) {
                Emit();
                continuation = true;
            } else {
                lineText.clear();
                fullWidth = trimmedWidth = 0.0f;
            }
            BreakLongWord(token, wordWidth);
        }
        Emit();
    }

    // Puts `word` on fresh lines, cut between letters wherever it overruns.
    void BreakLongWord(std::u32string_view word, float wordWidth) {
        // The word overran only because of what stood before it; alone on a line it fits whole.
        if (wordWidth <= limit) {
            Append(word);
            return;
        }
        std::size_t k = 0;
        while (k < word.size()) {
            float width = 0.0f;
            std::size_t n = 0;
            char32_t prev = 0;
            while (k + n < word.size()) {
                const char32_t c = word[k + n];
                const float next = width + (n > 0 ? Kern(prev, c) : 0.0f) + Advance(c);
                // The first letter is taken even when it is too wide, otherwise a zero-width box
                // would loop forever. Five letters of 10 in a box of 25 split as 2, 2 and 1.
                if (n > 0 && next > limit) break;
                width = next;
                prev = c;
                ++n;
            }
            Append(word.substr(k, n));
            k += n;
            // The last piece stays open in lineText, so the words after it can share its line.
            if (k < word.size()) Emit();
        }
    }

    // Sums as Append does on an empty line; kerning against the text already on the line is left
    // to the caller.
    float Measure(std::u32string_view s) const {
        float w = 0.0f;
        for (std::size_t i = 0; i < s.size(); ++i) w += (i > 0 ? Kern(s[i - 1], s[i]) : 0.0f) + Advance(s[i]);
        return w;
    }

    // Trailing spaces raise only fullWidth; the trimmed marks stop at the last other character.
    // For "ab " at 10 each, fullWidth is 30, trimmedWidth 20 and trimmedLength 2.
    void Append(std::u32string_view s) {
        for (char32_t c : s) {
            fullWidth += (lineText.empty() ? 0.0f : Kern(lineText.back(), c)) + Advance(c);
            lineText.push_back(c);
            if (!IsSpace(c)) {
                trimmedWidth = fullWidth;
                trimmedLength = lineText.size();
            }
        }
    }

    // Stores the line up to its last non-space character, then resets all the running state for
    // the next one. A line of spaces is stored as empty text with zero width.
    void Emit() {
        TextLine line;
        line.text = lineText.substr(0, trimmedLength);
        line.width = trimmedWidth;
        lines.push_back(std::move(line));
        lineText.clear();
        fullWidth = trimmedWidth = 0.0f;
        trimmedLength = 0;
    }

    const Font& font;
    int pixelSize;
    bool wrapping;
    float limit;
    std::vector<TextLine> lines;
    std::u32string lineText;
    float fullWidth = 0.0f;
    float trimmedWidth = 0.0f;
    std::size_t trimmedLength = 0;
};

// What the face can show of the decoded string.
std::u32string Normalise(const std::u32string& decoded, const Font& font) {
    const char32_t missing = font.HasGlyph(ReplacementCharacter) ? ReplacementCharacter : U'?';
    std::u32string out;
    out.reserve(decoded.size());
    for (char32_t c : decoded) {
        if (c == U'\n') {
            out.push_back(c);
            continue;
        }
        // Has to come before the control-character test, which would drop the tab.
        if (c == U'\t') c = U' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        out.push_back(font.HasGlyph(c) ? c : missing);
    }
    return out;
}

}  // namespace

TextLayout LayoutText(std::string_view utf8, const TextSettings& settings, const Font& font, GlyphAtlas* atlas) {
    TextLayout layout;
    const int px = ClampPixelSize(settings.pixelSize);
    layout.metrics = font.Metrics(px);
    // The metrics are already set, so an empty string still reports them, with no lines and zero
    // size. A lone "\r" passes this test and gives one empty line.
    if (utf8.empty()) return layout;

    const std::u32string text = Normalise(DecodeUtf8(utf8), font);
    const float boxW = std::max(0.0f, settings.boxSize.x);
    const float boxH = std::max(0.0f, settings.boxSize.y);
    LineBreaker breaker(font, px, settings.horizontalOverflow == HorizontalOverflow::Wrap, boxW);
    layout.lines = breaker.Break(text);

    const LineMetrics& m = layout.metrics;
    const float lineHeight = m.LineHeight() * std::max(0.0f, settings.lineSpacing);
    // Line spacing stretches only the steps between lines. With a lineHeight of 20, ascent 15 and
    // descent 4, one line is 19 tall and three are 59.
    auto blockHeight = [&](std::size_t n) {
        return n == 0 ? 0.0f : static_cast<float>(n - 1) * lineHeight + m.ascent + m.descent;
    };

    std::size_t shown = layout.lines.size();
    if (settings.verticalOverflow == VerticalOverflow::Truncate) {
        // lineHeight is never negative, so the block cannot shrink as lines are added and the
        // first line that does not fit ends the search.
        shown = 0;
        while (shown < layout.lines.size() && blockHeight(shown + 1) <= boxH + HeightSlack) ++shown;
    }

    float top = boxH;
    switch (VerticalOf(settings.alignment)) {
        case VerticalAlign::Upper: top = boxH; break;
        // y runs up, so a 40-pixel block in a 100-pixel box has its top at 70, with 30 clear on
        // either side. Only the shown lines count.
        case VerticalAlign::Middle: top = (boxH + blockHeight(shown)) * 0.5f; break;
        case VerticalAlign::Lower: top = blockHeight(shown); break;
    }

    float widest = 0.0f;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        widest = std::max(widest, line.width);
        line.drawn = i < shown;
        // Worked out from the line's index, so rounding one baseline does not shift the next.
        line.baseline = std::round(top - m.ascent - static_cast<float>(i) * lineHeight);
        switch (HorizontalOf(settings.alignment)) {
            case HorizontalAlign::Left: line.x = 0.0f; break;
            // A line wider than the box gets a negative x and sticks out on both sides.
            case HorizontalAlign::Center: line.x = std::round((boxW - line.width) * 0.5f); break;
            case HorizontalAlign::Right: line.x = std::round(boxW - line.width); break;
        }
        if (!line.drawn) continue;

        float pen = line.x;
        for (std::size_t k = 0; k < line.text.size(); ++k) {
            const char32_t c = line.text[k];
            if (k > 0) pen += font.Kerning(line.text[k - 1], c, px);
            GlyphQuad quad;
            quad.codepoint = c;
            quad.line = static_cast<int>(i);
            GlyphBox box;
            if (atlas) {
                const AtlasGlyph& g = atlas->Get(font, c, px);
                box = g.box;
                quad.page = g.page;
                quad.u0 = g.u0;
                quad.v0 = g.v0;
                quad.u1 = g.u1;
                quad.v1 = g.v1;
            } else {
                box = font.Box(c, px);
            }
            if (!box.Empty()) {
                // Only the quad is snapped; the pen keeps its fraction. Advances of 7.4 put glyphs
                // at 0, 7 and 15, where rounding each advance would drift to 14.
                const float origin = std::round(pen);
                quad.x0 = origin + static_cast<float>(box.left);
                quad.x1 = origin + static_cast<float>(box.right);
                quad.y0 = line.baseline + static_cast<float>(box.bottom);
                quad.y1 = line.baseline + static_cast<float>(box.top);
                layout.glyphs.push_back(quad);
            }
            pen += font.Advance(c, px);
        }
    }
    layout.size = {widest, blockHeight(layout.lines.size())};
    return layout;
}
