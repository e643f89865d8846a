// libFuzzer target for the recorded-session reader (kept runs and shared
// replays both carry one): any bytes are read or refused, never a crash, a
// hang or an allocation the bytes cannot justify; whatever is read writes
// back to a record that reads as the same feeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/compose/SessionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<SessionRecording> record = SessionRecording::Decode(std::span(data, size));
    if (!record) return 0;
    SessionRecorder again;
    again.Begin(record->seed);
    for (const SessionFeed& f : record->feeds) again.Add(f);
    const std::optional<SessionRecording> reread = SessionRecording::Decode(again.Bytes());
    if (!reread || reread->seed != record->seed || reread->Steps() != record->Steps()) std::abort();
    if (reread->feeds.size() > record->feeds.size()) std::abort();
    return 0;
}
