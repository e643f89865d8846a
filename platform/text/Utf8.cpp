/*
 * Converts between UTF-8 bytes and code points. Decoding classifies each lead byte, which sets how
 * many bytes must follow and what the second may be, then folds their low six bits into the code
 * point. Encoding runs the other way, choosing the length from the code point's size.
 */
#include "platform/text/Utf8.h"

#include <cstdint>

namespace {

// The second-byte range applies to the first continuation byte alone; later ones take 80 to BF.
struct LeadInfo {
    int continuationBytes;  // -1: this byte cannot start a character
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
    char32_t initial;
};

// The second byte's range depends on the lead byte: that is what rules out
// overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
LeadInfo Classify(std::uint8_t b) {
    if (b < 0x80) return {0, 0, 0, b};
    // C0 and C1 are left out because they could only begin overlong forms.
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, static_cast<char32_t>(b & 0x1F)};
    if (b == 0xE0) return {2, 0xA0, 0xBF, static_cast<char32_t>(b & 0x0F)};
    if (b == 0xED) return {2, 0x80, 0x9F, static_cast<char32_t>(b & 0x0F)};
    // E0 and ED were handled above, so their narrower ranges win over this one.
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, static_cast<char32_t>(b & 0x0F)};
    if (b == 0xF0) return {3, 0x90, 0xBF, static_cast<char32_t>(b & 0x07)};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, static_cast<char32_t>(b & 0x07)};
    if (b == 0xF4) return {3, 0x80, 0x8F, static_cast<char32_t>(b & 0x07)};
    return {-1, 0, 0, 0};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each character uses up at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const LeadInfo info = Classify(lead);
        if (info.continuationBytes < 0) {
            out.push_back(ReplacementCharacter);
            ++i;
            continue;
        }
        char32_t cp = info.initial;
        int taken = 0;
        bool valid = true;
        for (int k = 1; k <= info.continuationBytes; ++k) {
            if (i + k >= text.size()) {
                valid = false;
                break;
            }
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            const std::uint8_t low = k == 1 ? info.secondLow : 0x80;
            const std::uint8_t high = k == 1 ? info.secondHigh : 0xBF;
            if (b < low || b > high) {
                valid = false;
                break;
            }
            // For E2 80 94 the value goes from 2 to 0x80 to 0x2014, the em dash.
            cp = (cp << 6) | (b & 0x3F);
            ++taken;
        }
        if (!valid) {
            // The lead and the continuation bytes that were fine so far form one
            // maximal subpart: one replacement, then resume at the offending byte.
            out.push_back(ReplacementCharacter);
            // For E2 80 41 one byte was taken, so `i` moves by 2 and "A" is decoded next.
            i += static_cast<std::size_t>(taken) + 1;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(info.continuationBytes) + 1;
    }
    return out;
}

std::string EncodeUtf8(char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = ReplacementCharacter;
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top bits give 3, the low six 0x29.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}
