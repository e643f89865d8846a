#pragma once
// Little-endian bytes for the files the game keeps itself (a kept run), and a
// reader that trusts none of them: every read is checked against what is left,
// a short or bad field fails the whole reader (Failed()) and reads as zero
// from then on, so a parser written with it can never read past the end or
// loop on a length it was handed.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Floats go as their bit patterns: a kept run comes back bit for bit.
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
    // A 32-bit length, then the bytes.
    void Blob(std::span<const std::uint8_t> data) {
        U32(static_cast<std::uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    void Text(std::string_view text) {
        Blob({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    void Raw(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

    std::vector<std::uint8_t>& Bytes() { return bytes; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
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
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data[at++]) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        if (!Need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(data[at++]) << (8 * i);
        return v;
    }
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
    // A length-prefixed run of bytes of at most `maxBytes`; empty on failure.
    std::span<const std::uint8_t> Blob(std::size_t maxBytes) {
        const std::uint32_t n = U32();
        if (failed || n > maxBytes || !Need(n)) {
            failed = true;
            return {};
        }
        std::span<const std::uint8_t> out = data.subspan(at, n);
        at += n;
        return out;
    }
    std::string Text(std::size_t maxBytes) {
        const std::span<const std::uint8_t> b = Blob(maxBytes);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // True when the next bytes are exactly `text` (consumed); else fails.
    bool Expect(std::string_view text) {
        if (!Need(text.size()) || std::memcmp(data.data() + at, text.data(), text.size()) != 0) {
            failed = true;
            return false;
        }
        at += text.size();
        return true;
    }

private:
    bool Need(std::size_t n) {
        if (failed || data.size() - at < n) {
            failed = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    bool failed = false;
};

// CRC-32 (the zlib polynomial): tells a torn or damaged file from a good one.
std::uint32_t Crc32(std::span<const std::uint8_t> data);
