// libFuzzer target for a run kept on the device: any bytes are read as a kept
// run's file or refused with a reason, never crash or hang; a file that reads
// writes back to the same bytes, and so does the room start inside it. The
// room start's reader is also fed the bytes bare, as a file that passed its
// checksum could still hold anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "Scripts/RunSnapshot.h"
#include "platform/storage/KeptRunFile.h"

namespace {

void CheckSnapshot(std::span<const std::uint8_t> bytes) {
    std::string why;
    std::optional<RunSnapshot> snap = RunSnapshot::Decode(bytes, &why);
    if (!snap) {
        if (why.empty()) std::abort();
        return;
    }
    const std::vector<std::uint8_t> again = snap->Encode();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckSnapshot(bytes);
    KeptRun::Problem problem = KeptRun::Problem::None;
    std::string why;
    std::optional<KeptRun> run = KeptRun::Decode(bytes, &problem, &why);
    if (!run) {
        if (problem == KeptRun::Problem::None || why.empty() || KeptRun::Explain(problem).empty()) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = run->Encode();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
    CheckSnapshot(run->snapshot);
    return 0;
}
