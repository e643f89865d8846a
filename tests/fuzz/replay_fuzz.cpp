// libFuzzer target for shared and saved replays: the bytes of a .mossglade-run
// file, the text of a link, the packed bytes inside a link, and the session
// record inside an envelope. Any input must be read or refused, never crash,
// hang or allocate past the caps; whatever reads must encode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/compose/RunPacking.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/SessionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (std::optional<RunRecord> record = RunRecord::Decode(bytes)) {
        // One record, one encoding.
        if (record->Encode() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
            // Varints may be written longer than needed; the encoding is then
            // shorter, and must read back to the same record.
            std::optional<RunRecord> again = RunRecord::Decode(record->Encode());
            if (!again || again->Encode() != record->Encode()) std::abort();
        }
        (void)SessionRecording::Decode(record->session);
    }
    (void)SessionRecording::Decode(bytes);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)RunPacking::RecordFromLink(text);
    (void)RunPacking::Unpack(bytes, 1 << 16);
    return 0;
}
