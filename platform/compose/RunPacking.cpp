/*
 * Squeezes a record's bytes into a zlib stream for a link, and turns such a link back into the
 * record's bytes. Going out, LinkFragment packs first and RunText then spells the result as
 * base64url; coming in, RecordFromLink takes the same two steps in reverse, each with a byte
 * limit. The functions share no state, and the bytes returned have not been parsed as a record
 * yet.
 */
#include "platform/compose/RunPacking.h"

#if MG_HAVE_ZLIB
#include <zlib.h>

#include <algorithm>

#include "platform/compose/RunRecord.h"

namespace RunPacking {

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes) {
    // `size` goes in as the worst-case capacity and comes back as the length really written, hence
    // the resize below.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> packed, std::size_t maxBytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), 1u << 30));
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t got = sizeof chunk - z.avail_out;
        // Tested before the insert, so `out` never grows past maxBytes; at most one 16 KiB chunk
        // is unpacked in vain.
        if (out.size() + got > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        // No progress with input left means the stream is cut short.
        if (status == Z_OK && got == 0 && z.avail_in == 0) status = Z_BUF_ERROR;
    }
    // A finished stream with input left over is refused too.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> RecordFromLink(std::string_view link, std::string* why) {
    // Base64 of the packed bytes: a little over a third more than they are.
    const std::size_t maxPacked = RunRecord::MaxBytes;
    std::optional<std::vector<std::uint8_t>> packed = RunText::FromFragment(link, maxPacked);
    if (!packed) {
        if (why) *why = "the link holds no run, or its text is not base64url";
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes = Unpack(*packed, RunRecord::MaxBytes);
    if (!bytes && why) *why = "the link's record does not unpack";
    return bytes;
}

std::string LinkFragment(std::span<const std::uint8_t> record, int dailyDate) {
    return RunText::Fragment(Pack(record), dailyDate);
}

}  // namespace RunPacking
#endif
