/*
 * Turns a snapshot into a flat run of bytes and back. Encode writes the version, then every field
 * in a fixed order, with a count before each list. Decode must read the same fields in the same
 * order, so a change to one needs the same change in the other and a new Version. Decode reads
 * everything into a local snapshot and checks it before returning, so a caller gets a complete
 * snapshot or nothing, with a reason if it asked for one.
 */
#include "Scripts/RunSnapshot.h"

#include <cmath>

#include "platform/storage/ByteCoding.h"

// The snapshot's bytes, kept apart from the game so that the fuzzer takes the
// reader alone.

namespace {

// These limits bind the reader only; Encode does not check them. StatsNow's thirteen values fit
// well within the limit on stats, but a new stat or a longer id has to stay inside them as well.
constexpr std::size_t MaxIdBytes = 64;
constexpr std::size_t MaxStats = 64;
constexpr std::int32_t MaxRoom = 1000;

void PutVec3(ByteWriter& out, Vec3 v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}

Vec3 GetVec3(ByteReader& in) {
    // Read in separate statements because C++ does not fix the order in which function arguments
    // are evaluated, and the order has to match PutVec3.
    Vec3 v;
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
    return v;
}

// A kept float must be a number a running game could hold: nothing restored
// from a file may put a not-a-number or an infinity into the world.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; }
// One bad component refuses the whole vector.
bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

}  // namespace

std::vector<std::uint8_t> RunSnapshot::Encode() const {
    ByteWriter out;
    // Comes first so that Decode can refuse another layout before reading any of its fields.
    out.U32(Version);
    out.I32(room);
    out.I32(runCoins);
    out.I32(roomsCleared);
    out.Bool(paused);
    out.Bool(pausedAway);
    out.F64(clockTime);
    out.U64(clockFrames);
    out.U64(random.state);
    out.U64(random.inc);
    out.U64(rngDefaults);
    PutVec3(out, heroPos);
    out.F32(heroFacing.x);
    out.F32(heroFacing.y);
    out.F32(heroFireTimer);
    out.F32(heroWalkBob);
    out.Bool(heroMoving);
    out.Bool(heroFlipX);
    PutVec3(out, heroScale);
    out.F32(maxHp);
    out.F32(currentHp);
    out.F32(flashTimer);
    out.U32(static_cast<std::uint32_t>(powerUps.size()));
    for (const std::string& id : powerUps) out.Text(id);
    out.U32(static_cast<std::uint32_t>(stats.size()));
    for (float v : stats) out.F32(v);
    out.F32(petalAngle);
    out.Bool(sprout);
    PutVec3(out, sproutPos);
    out.F32(sproutFireTimer);
    out.F32(sproutBobPhase);
    out.F32(clearCheckTimer);
    out.F64(waveWaitLeft);
    out.U32(static_cast<std::uint32_t>(lasting.size()));
    // The enum's numbers are part of the format, so renumbering Lasting changes what older bytes
    // mean.
    for (Lasting kind : lasting) out.U8(static_cast<std::uint8_t>(kind));
    PutVec3(out, cameraPos);
    out.Bool(largeText);
    out.Bool(longStick);
    return std::move(out.Bytes());
}

std::optional<RunSnapshot> RunSnapshot::Decode(std::span<const std::uint8_t> bytes, std::string* why) {
    auto fail = [&](const char* text) -> std::optional<RunSnapshot> {
        if (why) *why = text;
        return std::nullopt;
    };
    ByteReader in(bytes);
    const std::uint32_t version = in.U32();
    // Checked by itself, so that input too short for a version is not reported as another version.
    if (in.Failed()) return fail("the room start is cut short");
    if (version != Version) return fail("the room start is of another version");
    RunSnapshot s;
    // The fields are read without a check after each one; the reader remembers a failure, and it
    // is tested once after the last field.
    s.room = in.I32();
    s.runCoins = in.I32();
    s.roomsCleared = in.I32();
    s.paused = in.Bool();
    s.pausedAway = in.Bool();
    s.clockTime = in.F64();
    s.clockFrames = in.U64();
    s.random.state = in.U64();
    s.random.inc = in.U64();
    s.rngDefaults = in.U64();
    s.heroPos = GetVec3(in);
    s.heroFacing.x = in.F32();
    s.heroFacing.y = in.F32();
    s.heroFireTimer = in.F32();
    s.heroWalkBob = in.F32();
    s.heroMoving = in.Bool();
    s.heroFlipX = in.Bool();
    s.heroScale = GetVec3(in);
    s.maxHp = in.F32();
    s.currentHp = in.F32();
    s.flashTimer = in.F32();
    const std::uint32_t powerUpCount = in.U32();
    // Tested before the loop, so a wild count cannot make the list grow: 256 passes and 257 is
    // refused.
    if (powerUpCount > MaxPowerUps) return fail("the room start lists too many power-ups");
    // Stops at the first failed read, so a count larger than the bytes behind it adds no long tail
    // of entries. Ids are not looked up here; Restore skips those it does not know.
    for (std::uint32_t i = 0; i < powerUpCount && !in.Failed(); ++i) s.powerUps.push_back(in.Text(MaxIdBytes));
    const std::uint32_t statCount = in.U32();
    if (statCount > MaxStats) return fail("the room start lists too many stats");
    for (std::uint32_t i = 0; i < statCount && !in.Failed(); ++i) s.stats.push_back(in.F32());
    s.petalAngle = in.F32();
    s.sprout = in.Bool();
    s.sproutPos = GetVec3(in);
    s.sproutFireTimer = in.F32();
    s.sproutBobPhase = in.F32();
    s.clearCheckTimer = in.F32();
    s.waveWaitLeft = in.F64();
    const std::uint32_t lastingCount = in.U32();
    if (lastingCount > MaxLastingObjects) return fail("the room start lists too many objects");
    for (std::uint32_t i = 0; i < lastingCount && !in.Failed(); ++i) {
        const std::uint8_t kind = in.U8();
        // Checked before the cast, so the list never holds a value outside the enum; 0 is refused
        // as well.
        if (kind != static_cast<std::uint8_t>(Lasting::Shot) && kind != static_cast<std::uint8_t>(Lasting::Sprout))
            return fail("the room start names an object of no known kind");
        s.lasting.push_back(static_cast<Lasting>(kind));
    }
    s.cameraPos = GetVec3(in);
    s.largeText = in.Bool();
    s.longStick = in.Bool();
    // Bytes left over are refused just as missing ones are, so the length has to match exactly.
    if (in.Failed() || !in.AtEnd()) return fail("the room start's fields do not add up");

    // Rooms run from 1 to 1000 and cleared rooms from 0 to 1000; coins only have to be zero or
    // more.
    if (s.room < 1 || s.room > MaxRoom || s.runCoins < 0 || s.roomsCleared < 0 || s.roomsCleared > MaxRoom)
        return fail("the room start's room or coins are out of range");
    // The clock has no upper limit, while the wave's wait must be under a million. The floats go
    // through Finite, which also refuses magnitudes of ten million or more. The random states are
    // taken as they are.
    const bool finite = std::isfinite(s.clockTime) && s.clockTime >= 0.0 && std::isfinite(s.waveWaitLeft) &&
                        s.waveWaitLeft >= 0.0 && s.waveWaitLeft < 1e6 && Finite(s.heroPos) &&
                        Finite(s.heroFacing.x) && Finite(s.heroFacing.y) && Finite(s.heroFireTimer) &&
                        Finite(s.heroWalkBob) && Finite(s.heroScale) && Finite(s.maxHp) && Finite(s.currentHp) &&
                        Finite(s.flashTimer) && Finite(s.petalAngle) && Finite(s.sproutPos) &&
                        Finite(s.sproutFireTimer) && Finite(s.sproutBobPhase) && Finite(s.clearCheckTimer) &&
                        Finite(s.cameraPos);
    if (!finite) return fail("the room start holds a number no game holds");
    for (float v : s.stats)
        if (!Finite(v)) return fail("the room start holds a number no game holds");
    // Health above the maximum passes here, because Restore cuts it down to the maximum.
    if (!(s.maxHp > 0.0f) || !(s.currentHp > 0.0f)) return fail("the room start's hero has no hit points");
    return s;
}
