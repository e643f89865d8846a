#pragma once
// Little-endian bytes for the files the game keeps and passes on (a kept run,
// its room start, a session's record, a shared run), and a reader that trusts
// none of them: every read is checked against what is left, a short or bad
// field fails the whole reader (Failed()) and reads as zero from then on, so
// a parser written with it can never read past the end or loop on a length
// it was handed.
//
// Fixed-width integers are little-endian; floats go as their bit patterns, so
// a value comes back bit for bit. A varint is LEB128: seven bits a byte, low
// bits first, the top bit set on every byte but the last; at most ten bytes
// and no bits past 64 (a longer encoding of a small number still reads as
// the number). A signed varint is zigzagged first (0, -1, 1, -2, ... as
// 0, 1, 2, 3, ...), so a small negative number stays short.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteWriter {
public:
    ByteWriter() = default;
    // Appends to `onto` rather than to bytes of its own.
    explicit ByteWriter(std::vector<std::uint8_t>& onto) : out(&onto) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void U8(std::uint8_t v) { out->push_back(v); }
    void U16(std::uint16_t v) { Fixed(v, 2); }
    void U32(std::uint32_t v) { Fixed(v, 4); }
    void U64(std::uint64_t v) { Fixed(v, 8); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        U32(b);
    }
    void F64(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        U64(b);
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            out->push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out->push_back(static_cast<std::uint8_t>(v));
    }
    void SignedVarint(std::int64_t v) {
        Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // A 32-bit length, then the bytes.
    void Blob(std::span<const std::uint8_t> data) {
        U32(static_cast<std::uint32_t>(data.size()));
        Raw(data);
    }
    void Text(std::string_view text) { Blob(AsBytes(text)); }
    // The bytes alone, no length.
    void Raw(std::span<const std::uint8_t> data) { out->insert(out->end(), data.begin(), data.end()); }
    void Raw(std::string_view text) { Raw(AsBytes(text)); }

    std::vector<std::uint8_t>& Bytes() { return *out; }
    const std::vector<std::uint8_t>& Bytes() const { return *out; }

private:
    static std::span<const std::uint8_t> AsBytes(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
    void Fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>* out = &own;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data(bytes) {}

    bool Failed() const { return failed; }
    std::size_t Left() const { return failed ? 0 : data.size() - at; }
    bool AtEnd() const { return !failed && at == data.size(); }
    // Marks the reader failed (a field held a value no writer writes).
    void Fail() { failed = true; }

    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return data[at++];
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Fixed(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
    std::uint64_t U64() { return Fixed(8); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() {
        const std::uint32_t b = U32();
        float v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }
    double F64() {
        const std::uint64_t b = U64();
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }
    bool Bool() {
        const std::uint8_t v = U8();
        if (v > 1) Fail();
        return v == 1;
    }
    // Fails on an eleventh byte, bits past 64 or the end coming first.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        const std::size_t end = failed ? at : data.size();
        for (std::size_t i = at, shift = 0; i < end && shift < 64; ++i, shift += 7) {
            const std::uint8_t b = data[i];
            if (shift == 63 && (b & 0x7e) != 0) break;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) {
                at = i + 1;
                return v;
            }
        }
        failed = true;
        return 0;
    }
    std::int64_t SignedVarint() {
        const std::uint64_t u = Varint();
        return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    }
    // A length-prefixed run of bytes of at most `maxBytes`; empty on failure.
    std::span<const std::uint8_t> Blob(std::size_t maxBytes) {
        const std::uint32_t n = U32();
        if (n > maxBytes) failed = true;
        return Raw(n);
    }
    std::string Text(std::size_t maxBytes) {
        const std::span<const std::uint8_t> b = Blob(maxBytes);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // The next `n` bytes, no length before them; empty on failure.
    std::span<const std::uint8_t> Raw(std::size_t n) {
        if (!Need(n)) return {};
        const std::span<const std::uint8_t> out = data.subspan(at, n);
        at += n;
        return out;
    }
    // True when the next bytes are exactly `text` (consumed); else fails.
    bool Expect(std::string_view text) {
        const std::span<const std::uint8_t> b = Raw(text.size());
        if (failed || (!text.empty() && std::memcmp(b.data(), text.data(), text.size()) != 0)) failed = true;
        return !failed;
    }

private:
    bool Need(std::size_t n) {
        if (failed || data.size() - at < n) failed = true;
        return !failed;
    }
    std::uint64_t Fixed(int bytes) {
        if (!Need(static_cast<std::size_t>(bytes))) return 0;
        const std::uint8_t* p = data.data() + at;
        at += static_cast<std::size_t>(bytes);
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    bool failed = false;
};

// CRC-32 (the zlib polynomial): tells a torn or damaged file from a good one.
std::uint32_t Crc32(std::span<const std::uint8_t> data);
