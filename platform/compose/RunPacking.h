#pragma once
// The compression a shared link's record goes through: the zlib format, which
// the browser's CompressionStream("deflate") writes and DecompressionStream
// reads, so a link made on the web opens on the desktop and the other way
// round. The desktop and the tools have it from zlib; the web page uses the
// browser's streams and never compiles this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RunPacking {
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes);
// Nothing for bytes that are not one whole zlib stream, or that would unpack
// to more than `maxBytes` (unpacking stops there: no bomb gets memory).
std::optional<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> packed, std::size_t maxBytes);

// "#run=..." (or a whole link holding one) to the record's bytes.
std::optional<std::vector<std::uint8_t>> RecordFromLink(std::string_view link, std::string* why = nullptr);
// The fragment for a record ("run=..." or "daily=...&run=...", without '#').
std::string LinkFragment(std::span<const std::uint8_t> record, int dailyDate);
}  // namespace RunPacking
