/*
 * Turns a kept run into checksummed bytes and back. Encode builds the body first and wraps it with
 * the magic, version, length and CRC; Decode checks that wrapping before it reads any field of the
 * body. Both must name the fields in the same order, since nothing in the bytes tells them apart.
 */
#include "platform/storage/KeptRunFile.h"

#include "platform/storage/ByteCoding.h"

// Checks no limits itself: those in Decode, such as room 1 to 1000 and a build of at most 200
// bytes, apply when the bytes are read back.
std::vector<std::uint8_t> KeptRun::Encode() const {
    ByteWriter body;
    body.Text(build);
    body.I32(room);
    body.Blob(snapshot);
    body.Blob(recording);
    body.F32(checks.heroHp);
    body.I32(checks.runCoins);
    body.I32(checks.enemies);
    body.U32(checks.world);

    ByteWriter file;
    file.Raw(Magic);
    file.U32(Version);
    file.Blob(body.Bytes());
    file.U32(Crc32(body.Bytes()));
    return std::move(file.Bytes());
}

std::optional<KeptRun> KeptRun::Decode(std::span<const std::uint8_t> bytes, Problem* problem, std::string* why) {
    auto fail = [&](Problem p, std::string text) -> std::optional<KeptRun> {
        if (problem) *problem = p;
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    // On success problem is None, while why is left untouched.
    if (problem) *problem = Problem::None;
    if (bytes.size() > MaxBytes) return fail(Problem::TooLarge, "over " + std::to_string(MaxBytes) + " bytes");
    ByteReader in(bytes);
    if (!in.Expect(Magic)) return fail(Problem::Foreign, "not a kept run");
    const std::uint32_t version = in.U32();
    if (in.Failed()) return fail(Problem::Damaged, "cut short after its header");
    // Tested before the length and checksum, because a newer version may lay out the rest
    // differently and would otherwise pass for damaged.
    if (version > Version) return fail(Problem::Newer, "version " + std::to_string(version) + " is newer");
    if (version == 0) return fail(Problem::Damaged, "version 0");
    const std::span<const std::uint8_t> body = in.Blob(MaxBytes);
    const std::uint32_t crc = in.U32();
    if (in.Failed() || !in.AtEnd()) return fail(Problem::Damaged, "cut short or with bytes after its end");
    if (Crc32(body) != crc) return fail(Problem::Damaged, "its checksum does not match");

    ByteReader b(body);
    KeptRun run;
    run.build = b.Text(MaxBuildBytes);
    run.room = b.I32();
    const std::span<const std::uint8_t> snap = b.Blob(MaxSnapshotBytes);
    run.snapshot.assign(snap.begin(), snap.end());
    const std::span<const std::uint8_t> rec = b.Blob(MaxBytes);
    run.recording.assign(rec.begin(), rec.end());
    run.checks.heroHp = b.F32();
    run.checks.runCoins = b.I32();
    run.checks.enemies = b.I32();
    run.checks.world = b.U32();
    // The fields are read without a check after each one; a failure in any of them, or bytes left
    // over, is caught here before the run is returned.
    if (b.Failed() || !b.AtEnd()) return fail(Problem::Damaged, "its fields do not add up");
    // A checksum can be made to match: the values must still make sense.
    if (run.room < 1 || run.room > 1000) return fail(Problem::Damaged, "room " + std::to_string(run.room));
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (run.checks.runCoins < 0 || run.checks.enemies < 0 || !(run.checks.heroHp >= 0.0f && run.checks.heroHp < 1e9f))
        return fail(Problem::Damaged, "its checks are out of range");
    return run;
}

std::string_view KeptRun::Explain(Problem problem) {
    switch (problem) {
        case Problem::None: return "";
        case Problem::Foreign: return "The kept run could not be read (not a Mossglade run), so it was put aside.";
        case Problem::Newer: return "The kept run is from a newer version of the game, so it was put aside.";
        case Problem::TooLarge: return "The kept run is too large to read, so it was put aside.";
        case Problem::Damaged: return "The kept run was damaged, so it was put aside.";
    }
    // Reached only by a value outside the enum.
    return "";
}
