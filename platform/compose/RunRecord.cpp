#include "platform/compose/RunRecord.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 6> Magic{'M', 'G', 'R', 'U', 'N', 1};
constexpr std::uint8_t WonFlag = 1, LargeTextFlag = 2, LongStickFlag = 4, DailyFlag = 8;
constexpr std::uint8_t KnownFlags = WonFlag | LargeTextFlag | LongStickFlag | DailyFlag;

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads forward through untrusted bytes; every read says whether it fitted.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    bool Byte(std::uint8_t& v) {
        if (at >= bytes.size()) return false;
        v = bytes[at++];
        return true;
    }
    // At most ten bytes, and no bits beyond 64; a longer encoding of a small
    // number is allowed (it is still the number).
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            if (shift == 63 && (b & 0x7e) != 0) return false;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    std::size_t Left() const { return bytes.size() - at; }
};

bool Fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

int DaysIn(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

bool ValidDate(int d) {
    const int year = d / 10000, month = d / 100 % 100, day = d % 100;
    return year >= 2000 && year <= 2199 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

std::vector<std::uint8_t> RunRecord::Encode() const {
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    out.push_back(static_cast<std::uint8_t>(buildId.size()));
    out.insert(out.end(), buildId.begin(), buildId.end());
    std::uint8_t flags = 0;
    if (claim.won) flags |= WonFlag;
    if (largeText) flags |= LargeTextFlag;
    if (longStick) flags |= LongStickFlag;
    if (Daily()) flags |= DailyFlag;
    out.push_back(flags);
    PutVarint(out, static_cast<std::uint64_t>(dailyDate));
    PutVarint(out, static_cast<std::uint64_t>(claim.room));
    PutVarint(out, static_cast<std::uint64_t>(claim.coins));
    PutVarint(out, static_cast<std::uint64_t>(claim.milliseconds));
    PutVarint(out, feedsBefore);
    PutVarint(out, session.size());
    out.insert(out.end(), session.begin(), session.end());
    return out;
}

std::optional<RunRecord> RunRecord::Decode(std::span<const std::uint8_t> bytes, std::string* why) {
    std::optional<RunRecord> none;
    if (bytes.size() > MaxBytes) return Fail(why, "the record is too large"), none;
    if (bytes.size() < Magic.size() || std::memcmp(bytes.data(), Magic.data(), Magic.size() - 1) != 0)
        return Fail(why, "not a Mossglade run"), none;
    if (bytes[Magic.size() - 1] != Magic.back()) return Fail(why, "a record format this game does not know"), none;
    Reader in{bytes, Magic.size()};
    RunRecord r;
    std::uint8_t idLength = 0;
    if (!in.Byte(idLength) || idLength == 0 || idLength > MaxBuildId || in.Left() < idLength)
        return Fail(why, "the build id is missing or too long"), none;
    for (std::size_t i = 0; i < idLength; ++i) {
        const char c = static_cast<char>(bytes[in.at + i]);
        if (c < 0x21 || c > 0x7e) return Fail(why, "the build id holds a character it may not"), none;
    }
    r.buildId.assign(reinterpret_cast<const char*>(bytes.data() + in.at), idLength);
    in.at += idLength;

    std::uint8_t flags = 0;
    if (!in.Byte(flags) || (flags & ~KnownFlags) != 0) return Fail(why, "unknown flags"), none;
    std::uint64_t day = 0, room = 0, coins = 0, ms = 0, before = 0, length = 0;
    if (!in.Varint(day) || !in.Varint(room) || !in.Varint(coins) || !in.Varint(ms) || !in.Varint(before) ||
        !in.Varint(length))
        return Fail(why, "the record ends early"), none;
    const bool daily = (flags & DailyFlag) != 0;
    if (daily != (day != 0) || (daily && (day > 99991231 || !ValidDate(static_cast<int>(day)))))
        return Fail(why, "the daily garden's date is not a date"), none;
    if (room < 1 || room > static_cast<std::uint64_t>(MaxRoom)) return Fail(why, "the room is out of range"), none;
    if (coins > static_cast<std::uint64_t>(MaxCoins)) return Fail(why, "the coins are out of range"), none;
    if (ms > static_cast<std::uint64_t>(MaxMilliseconds)) return Fail(why, "the time is out of range"), none;
    if (length == 0 || length != in.Left()) return Fail(why, "the session record's length is wrong"), none;
    // Feeds are at least a byte each in the session record, repeats aside;
    // the playback checks the count against the record itself.
    if (before > (std::uint64_t{1} << 40)) return Fail(why, "the run's start is out of range"), none;

    r.largeText = (flags & LargeTextFlag) != 0;
    r.longStick = (flags & LongStickFlag) != 0;
    r.dailyDate = static_cast<int>(day);
    r.claim = {(flags & WonFlag) != 0, static_cast<int>(room), static_cast<int>(coins), static_cast<std::int64_t>(ms)};
    r.feedsBefore = before;
    r.session.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.at), bytes.end());
    return r;
}

namespace RunText {

std::string Base64Url(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += Alphabet[(v >> s) & 63];
    }
    const std::size_t rest = bytes.size() - i;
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
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // The unused low bits of the last character must be zero, so that one
    // record has one text.
    if (acc != 0) return std::nullopt;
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
