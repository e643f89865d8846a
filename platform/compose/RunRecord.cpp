/*
 * Turns a finished run into its byte envelope and back, and spells packed bytes as link text.
 * Encode and Decode mirror each other field by field, so a change in the order or width of one
 * must be made in the other, along with the format number. Decode does all the range checking and
 * fills the record only after the whole header has passed. The RunText functions work on bytes
 * that are already compressed and know nothing of the envelope inside; Fragment and FromFragment
 * are its two ends.
 */
#include "platform/compose/RunRecord.h"

#include <cstdio>
#include <string_view>

#include "platform/storage/ByteCoding.h"

namespace {

constexpr std::string_view Magic = "MGRUN";
constexpr std::uint8_t Format = 1;
constexpr std::uint8_t WonFlag = 1, LargeTextFlag = 2, LongStickFlag = 4, DailyFlag = 8;
constexpr std::uint8_t KnownFlags = WonFlag | LargeTextFlag | LongStickFlag | DailyFlag;

// Used as `return Fail(...), none;`: the comma drops the false and the empty optional is what gets
// returned.
bool Fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

// The month indexes the table, so it must be 1 to 12; ValidDate tests that earlier in its &&
// chain.
int DaysIn(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of Alphabet, for example 'b' gives 27; -1 marks a character outside it, '='
// included.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

// 20261225 splits into 2026, 12 and 25. 20260230 fails because February 2026 has 28 days, and zero
// or a negative number fails on the year.
bool ValidDate(int d) {
    const int year = d / 10000, month = d / 100 % 100, day = d % 100;
    return year >= 2000 && year <= 2199 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

// Checks nothing itself: the caller must supply a build id of 1 to 64 characters, a session that
// is not empty and a claim within the limits, or Decode will refuse the bytes.
std::vector<std::uint8_t> RunRecord::Encode() const {
    ByteWriter out;
    out.Raw(Magic);
    out.U8(Format);
    out.U8(static_cast<std::uint8_t>(buildId.size()));
    out.Raw(buildId);
    std::uint8_t flags = 0;
    if (claim.won) flags |= WonFlag;
    if (largeText) flags |= LargeTextFlag;
    if (longStick) flags |= LongStickFlag;
    if (Daily()) flags |= DailyFlag;
    out.U8(flags);
    out.Varint(static_cast<std::uint64_t>(dailyDate));
    out.Varint(static_cast<std::uint64_t>(claim.room));
    out.Varint(static_cast<std::uint64_t>(claim.coins));
    out.Varint(static_cast<std::uint64_t>(claim.milliseconds));
    out.Varint(feedsBefore);
    out.Varint(session.size());
    out.Raw(session);
    return std::move(out.Bytes());
}

std::optional<RunRecord> RunRecord::Decode(std::span<const std::uint8_t> bytes, std::string* why) {
    std::optional<RunRecord> none;
    if (bytes.size() > MaxBytes) return Fail(why, "the record is too large"), none;
    ByteReader in(bytes);
    if (!in.Expect(Magic) || in.Left() == 0) return Fail(why, "not a Mossglade run"), none;
    if (in.U8() != Format) return Fail(why, "a record format this game does not know"), none;
    const std::uint8_t idLength = in.U8();
    const std::span<const std::uint8_t> id = in.Raw(idLength);
    if (in.Failed() || idLength == 0 || idLength > MaxBuildId)
        return Fail(why, "the build id is missing or too long"), none;
    // 0x21 to 0x7e is printable ASCII without the space.
    for (std::uint8_t c : id)
        if (c < 0x21 || c > 0x7e) return Fail(why, "the build id holds a character it may not"), none;
    RunRecord r;
    r.buildId.assign(reinterpret_cast<const char*>(id.data()), id.size());

    const std::uint8_t flags = in.U8();
    // A bit this format does not define refuses the record instead of being ignored.
    if (in.Failed() || (flags & ~KnownFlags) != 0) return Fail(why, "unknown flags"), none;
    // The declarators run left to right, which keeps the reads in Encode's order; one Failed check
    // afterwards covers all six.
    const std::uint64_t day = in.Varint(), room = in.Varint(), coins = in.Varint(), ms = in.Varint(),
                        before = in.Varint(), length = in.Varint();
    if (in.Failed()) return Fail(why, "the record ends early"), none;
    const bool daily = (flags & DailyFlag) != 0;
    // The flag and the date must agree: a flag without a date fails, and so does a date without
    // the flag. The upper bound comes before the cast so that the day fits an int.
    if (daily != (day != 0) || (daily && (day > 99991231 || !ValidDate(static_cast<int>(day)))))
        return Fail(why, "the daily garden's date is not a date"), none;
    // The ranges are compared as 64-bit values, before the casts to int further down could cut a
    // huge number to a small one.
    if (room < 1 || room > static_cast<std::uint64_t>(MaxRoom)) return Fail(why, "the room is out of range"), none;
    if (coins > static_cast<std::uint64_t>(MaxCoins)) return Fail(why, "the coins are out of range"), none;
    if (ms > static_cast<std::uint64_t>(MaxMilliseconds)) return Fail(why, "the time is out of range"), none;
    // Equality with what is left, not just "at most", is what forbids trailing bytes.
    if (length == 0 || length != in.Left()) return Fail(why, "the session record's length is wrong"), none;
    // Feeds are at least a byte each in the session record, repeats aside;
    // the playback checks the count against the record itself.
    if (before > (std::uint64_t{1} << 40)) return Fail(why, "the run's start is out of range"), none;

    r.largeText = (flags & LargeTextFlag) != 0;
    r.longStick = (flags & LongStickFlag) != 0;
    r.dailyDate = static_cast<int>(day);
    r.claim = {(flags & WonFlag) != 0, static_cast<int>(room), static_cast<int>(coins), static_cast<std::int64_t>(ms)};
    r.feedsBefore = before;
    const std::span<const std::uint8_t> session = in.Raw(length);
    r.session.assign(session.begin(), session.end());
    return r;
}

namespace RunText {

// Three bytes make 24 bits, read out as four 6-bit characters from the top: 4D 61 6E becomes
// "TWFu". One or two bytes at the end become two or three characters.
std::string Base64Url(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += Alphabet[(v >> s) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // Eight bits fill two characters, the second padded with four zero bits: FF becomes "_w".
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64Url(std::string_view text, std::size_t maxBytes) {
    // Padding may have been added by whoever passed the link on.
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One character over a multiple of four carries only 6 bits, too few for a byte. The size test
    // counts whole groups only, so that an overlong text is refused before memory is reserved; the
    // exact test follows at the end.
    if (text.size() % 4 == 1 || text.size() / 4 * 3 > maxBytes) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // With "_w", '_' leaves 63 in 6 bits and 'w' makes it 4080 in 12; the top eight give FF
        // and the low four, all zero, stay in `acc`.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // The unused low bits of the last character must be zero, so that one
    // record has one text.
    if (acc != 0) return std::nullopt;
    // Catches the one or two bytes of an incomplete last group, which the first size test left
    // out.
    if (out.size() > maxBytes) return std::nullopt;
    return out;
}

std::string IsoDate(int d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d / 10000 % 10000, d / 100 % 100, d % 100);
    return text;
}

std::string Fragment(std::span<const std::uint8_t> packed, int dailyDate) {
    std::string out = dailyDate != 0 ? "daily=" + IsoDate(dailyDate) + "&" : std::string();
    return out + "run=" + Base64Url(packed);
}

// Everything up to the first '#' is dropped, and a text without one is read from its start. In
// "daily=2026-12-25&run=_w" the first part is skipped and the second decoded; the first "run="
// decides, even when its text is bad.
std::optional<std::vector<std::uint8_t>> FromFragment(std::string_view text, std::size_t maxBytes) {
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) text.remove_prefix(hash + 1);
    // "key=value" parts joined by '&'; only "run" matters, the date is
    // repeated inside the record for the reader of the link.
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view part = text.substr(0, amp);
        if (part.starts_with("run=")) return FromBase64Url(part.substr(4), maxBytes);
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

}  // namespace RunText
