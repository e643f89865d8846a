/*
 * Turns the stream of feeds a game session receives into a compact byte record, and reads such a
 * record back with its contents checked. The recorder holds the newest entry open so that
 * identical feeds can raise its repeat count, and writes it, as differences from the entry before,
 * once a different feed arrives. Decoding walks the same layout from the same default starting
 * entry, carrying seconds and input forward. Writer and reader must therefore change together:
 * field order, flag bits and the starting entry have to match on both sides.
 */
#include "platform/compose/SessionRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/storage/ByteCoding.h"

namespace {

// A float's bits (this Emscripten's library has no std::bit_cast).
std::uint32_t BitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

constexpr std::string_view Magic = "MGSR";
// The head byte of an entry: the low three bits hold the kind, the next four are the switches
// below, and 0x80 stays clear. A repeated entry with unchanged seconds and input has 0x08 + 0x10 +
// 0x20 = 0x38 added to its kind.
constexpr std::uint8_t KindBits = 0x07;
constexpr std::uint8_t SameSeconds = 0x08;
constexpr std::uint8_t SameInput = 0x10;
constexpr std::uint8_t Repeated = 0x20;
constexpr std::uint8_t FocusReason = 0x40;
// Decode refuses kinds above this one, so a kind added after SafeArea has to move this bound, and
// its value must still fit in KindBits.
constexpr std::uint8_t LastKind = static_cast<std::uint8_t>(SessionFeed::Kind::SafeArea);

// Which parts of an input snapshot an entry carries.
enum FieldBits : std::uint8_t { Flags = 1, Mouse = 2, Axes = 4, Screen = 8, Touches = 16, AllFields = 31 };
constexpr int FlagCount = 11;
constexpr int MaxScreenSide = 1 << 15;

// Packs the buttons by their place in the list: mouseHeld (1) and confirm (8) give 2 + 256 = 258.
// The order is part of the stored format and must match SetFlags.
std::uint16_t FlagsOf(const InputSnapshot& in) {
    const bool bits[FlagCount] = {in.mouseDown,          in.mouseHeld,          in.mouseUp,
                                  in.mousePresent,       in.navigation.up,      in.navigation.down,
                                  in.navigation.left,    in.navigation.right,   in.navigation.confirm,
                                  in.navigation.back,    in.navigation.pause};
    std::uint16_t flags = 0;
    for (int i = 0; i < FlagCount; ++i) flags |= static_cast<std::uint16_t>(bits[i] ? 1u << i : 0u);
    return flags;
}

// Assigns all eleven flags, set or clear, so nothing of the input carried over from the entry
// before survives in them.
void SetFlags(InputSnapshot& in, std::uint16_t flags) {
    bool* bits[FlagCount] = {&in.mouseDown,         &in.mouseHeld,         &in.mouseUp,
                             &in.mousePresent,      &in.navigation.up,     &in.navigation.down,
                             &in.navigation.left,   &in.navigation.right,  &in.navigation.confirm,
                             &in.navigation.back,   &in.navigation.pause};
    for (int i = 0; i < FlagCount; ++i) *bits[i] = (flags >> i) & 1u;
}

// The order of the touches counts: the same fingers listed in another order are a change, and the
// whole list is written again.
bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase ||
            BitsOf(a[i].position.x) != BitsOf(b[i].position.x) || BitsOf(a[i].position.y) != BitsOf(b[i].position.y))
            return false;
    }
    return true;
}

// Compares bits rather than values: 0.0f == -0.0f is true, yet their bits differ, and a replay has
// to receive exactly what was recorded.
bool SameBits(float a, float b) { return BitsOf(a) == BitsOf(b); }
bool SameBits(Vec2 a, Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

// Gives the mask that Flush writes and Decode reads. Fields that share a bit travel together, so a
// change on one axis stores both.
std::uint8_t ChangedFields(const InputSnapshot& now, const InputSnapshot& before) {
    std::uint8_t mask = 0;
    if (FlagsOf(now) != FlagsOf(before)) mask |= Flags;
    if (!SameBits(now.mousePosition, before.mousePosition)) mask |= Mouse;
    if (!SameBits(now.axisHorizontal, before.axisHorizontal) || !SameBits(now.axisVertical, before.axisVertical))
        mask |= Axes;
    if (now.screenWidth != before.screenWidth || now.screenHeight != before.screenHeight) mask |= Screen;
    if (!SameTouches(now.touches, before.touches)) mask |= Touches;
    return mask;
}

void PutPoint(ByteWriter& out, Vec2 p) {
    out.F32(p.x);
    out.F32(p.y);
}

// Only finite numbers: nothing the game was ever fed is anything else.
bool ReadFloat(ByteReader& in, float& f) {
    f = in.F32();
    return !in.Failed() && std::isfinite(f);
}
bool ReadPoint(ByteReader& in, Vec2& p) { return ReadFloat(in, p.x) && ReadFloat(in, p.y); }

// Always returns false. Decode discards that through the comma operator and returns nullopt, which
// keeps each refusal in one statement. `why` may be null.
bool Fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

}  // namespace

// The repeat count is left out, since this decides whether two entries can be merged into one. A
// SafeArea entry compares its insets instead of its input, which Add has carried over anyway.
bool SessionFeed::SameAs(const SessionFeed& other) const {
    if (kind != other.kind || !SameBits(seconds, other.seconds) || reason != other.reason) return false;
    if (kind == Kind::SafeArea) return insets == other.insets;
    return ChangedFields(input, other.input) == 0;
}

SessionRecorder::SessionRecorder() { Begin(0); }

void SessionRecorder::Begin(std::uint64_t newSeed) {
    seed = newSeed;
    Restart();
}

// Starts an empty record under the seed already held. `previous` goes back to a default entry
// because Decode starts from one too; otherwise the first differences would be taken from
// something the reader does not have.
void SessionRecorder::Restart() {
    bytes.assign(Magic.begin(), Magic.end());
    ByteWriter out(bytes);
    out.U8(Format);
    out.U64(seed);
    last.reset();
    previous = SessionFeed{};
    steps = 0;
    feeds = 0;
}

// Three equal steps added one by one become a single entry with repeat 3. The totals are raised
// before merging, so they count feeds and not entries.
void SessionRecorder::Add(const SessionFeed& given) {
    using Kind = SessionFeed::Kind;
    // What a kind does not use is carried over from the entry before, so it
    // costs nothing to write.
    SessionFeed feed = given;
    const SessionFeed& before = last ? *last : previous;
    // A Resume between two steps of equal length takes over their seconds, so neither it nor the
    // step after it has to store a time.
    if (feed.kind != Kind::Step && feed.kind != Kind::StepExactly) feed.seconds = before.seconds;
    if (feed.kind == Kind::Resume || feed.kind == Kind::SafeArea) feed.input = before.input;
    // A repeat of 0 counts as one feed.
    const std::uint32_t times = std::max<std::uint32_t>(feed.repeat, 1);
    feeds += times;
    if (feed.kind == Kind::Step || feed.kind == Kind::StepExactly) steps += times;
    // The subtraction tests for room without overflowing; when the sum would pass UINT32_MAX, a
    // new entry is begun instead.
    if (last && last->SameAs(feed) && last->repeat <= UINT32_MAX - times) {
        last->repeat += times;
        return;
    }
    // Flush takes its differences from `previous`, so `previous` may move on only after the entry
    // is written.
    if (last) {
        Flush(bytes);
        previous = *last;
    }
    last = feed;
    last->repeat = times;
}

// The open entry is written to the copy alone, so recording can go on afterwards and still raise
// its repeat.
std::vector<std::uint8_t> SessionRecorder::Bytes() const {
    std::vector<std::uint8_t> out = bytes;
    if (last) Flush(out);
    return out;
}

// Needs `last` to be set; both callers check it. It leaves the recorder's state alone, which is
// why Add moves `previous` itself.
void SessionRecorder::Flush(std::vector<std::uint8_t>& out) const {
    const SessionFeed& f = *last;
    ByteWriter w(out);
    const bool sameSeconds = SameBits(f.seconds, previous.seconds);
    const std::uint8_t changed = ChangedFields(f.input, previous.input);
    std::uint8_t head = static_cast<std::uint8_t>(f.kind);
    if (sameSeconds) head |= SameSeconds;
    // Either this bit is set or a nonzero mask follows; Decode refuses a mask of zero.
    if (changed == 0) head |= SameInput;
    if (f.repeat > 1) head |= Repeated;
    if (f.reason == PauseReason::FocusLost) head |= FocusReason;
    w.U8(head);
    if (!sameSeconds) w.F32(f.seconds);
    if (changed != 0) {
        w.U8(changed);
        if (changed & Flags) w.U16(FlagsOf(f.input));
        if (changed & Mouse) PutPoint(w, f.input.mousePosition);
        if (changed & Axes) {
            w.F32(f.input.axisHorizontal);
            w.F32(f.input.axisVertical);
        }
        if (changed & Screen) {
            w.Varint(static_cast<std::uint64_t>(f.input.screenWidth));
            w.Varint(static_cast<std::uint64_t>(f.input.screenHeight));
        }
        if (changed & Touches) {
            w.Varint(f.input.touches.size());
            for (const Touch& t : f.input.touches) {
                w.SignedVarint(t.fingerId);
                w.U8(static_cast<std::uint8_t>(t.phase));
                PutPoint(w, t.position);
            }
        }
    }
    // Insets are stored whole, not as a difference, and come after the input and before the
    // repeat.
    if (f.kind == SessionFeed::Kind::SafeArea) {
        w.F32(f.insets.left);
        w.F32(f.insets.right);
        w.F32(f.insets.top);
        w.F32(f.insets.bottom);
    }
    if (f.repeat > 1) w.Varint(f.repeat);
}

// Counts steps with their repeats, so an entry repeated 300 times adds 300; pauses, resumes and
// the like add nothing.
std::uint64_t SessionRecording::Steps() const {
    std::uint64_t n = 0;
    for (const SessionFeed& f : feeds)
        if (f.kind == SessionFeed::Kind::Step || f.kind == SessionFeed::Kind::StepExactly) n += f.repeat;
    return n;
}

// Any fault refuses the whole record; no partly read one is returned. A header with no entries
// after it is a valid, empty record.
std::optional<SessionRecording> SessionRecording::Decode(std::span<const std::uint8_t> bytes, std::string* why) {
    if (bytes.size() > MaxBytes) return Fail(why, "the record is too large"), std::nullopt;
    ByteReader in(bytes);
    const bool ours = in.Expect(Magic);
    const std::uint8_t format = in.U8();
    SessionRecording record;
    record.seed = in.U64();
    // The magic is judged before the format, so foreign data is reported as no session at all
    // rather than as one of another format.
    if (!ours || in.Failed()) return Fail(why, "not a recorded session"), std::nullopt;
    if (format != SessionRecorder::Format) return Fail(why, "a recorded session of another format"), std::nullopt;

    SessionFeed previous;
    std::uint64_t total = 0;
    while (in.Left() > 0) {
        if (record.feeds.size() >= MaxEntries) return Fail(why, "the record has too many entries"), std::nullopt;
        const std::uint8_t head = in.U8();
        const std::uint8_t kind = head & KindBits;
        if (kind > LastKind || (head & 0x80)) return Fail(why, "an entry of an unknown kind"), std::nullopt;
        SessionFeed f;
        f.kind = static_cast<SessionFeed::Kind>(kind);
        f.reason = (head & FocusReason) ? PauseReason::FocusLost : PauseReason::Asked;
        f.seconds = previous.seconds;
        f.input = previous.input;
        if (!(head & SameSeconds) && !ReadFloat(in, f.seconds)) return Fail(why, "a damaged time"), std::nullopt;
        if (!(head & SameInput)) {
            const std::uint8_t changed = in.U8();
            // Mask bits beyond the five known fields are refused, because their data could not be
            // skipped and the rest would be read out of place.
            if (in.Failed() || changed == 0 || (changed & ~AllFields))
                return Fail(why, "a damaged input"), std::nullopt;
            if (changed & Flags) {
                const std::uint16_t flags = in.U16();
                // Eleven flags fit below 2048; any higher bit makes the shift nonzero and the
                // entry is refused.
                if (in.Failed() || flags >> FlagCount) return Fail(why, "damaged buttons"), std::nullopt;
                SetFlags(f.input, flags);
            }
            if ((changed & Mouse) && !ReadPoint(in, f.input.mousePosition))
                return Fail(why, "a damaged pointer"), std::nullopt;
            if (changed & Axes) {
                if (!ReadFloat(in, f.input.axisHorizontal) || !ReadFloat(in, f.input.axisVertical) ||
                    std::fabs(f.input.axisHorizontal) > 1.0f || std::fabs(f.input.axisVertical) > 1.0f)
                    return Fail(why, "damaged movement axes"), std::nullopt;
            }
            if (changed & Screen) {
                // Width is read before height: declarators in one declaration are evaluated in
                // order.
                const std::uint64_t w = in.Varint(), h = in.Varint();
                if (in.Failed() || w == 0 || h == 0 || w > MaxScreenSide || h > MaxScreenSide)
                    return Fail(why, "a damaged screen size"), std::nullopt;
                f.input.screenWidth = static_cast<int>(w);
                f.input.screenHeight = static_cast<int>(h);
            }
            if (changed & Touches) {
                const std::uint64_t n = in.Varint();
                // The count is bounded before the list is sized, so a damaged number cannot ask
                // for a huge allocation.
                if (in.Failed() || n > MaxTouches) return Fail(why, "too many touches"), std::nullopt;
                f.input.touches.assign(n, Touch{});
                for (Touch& t : f.input.touches) {
                    const std::int64_t id = in.SignedVarint();
                    const std::uint8_t phase = in.U8();
                    if (in.Failed() || id < INT32_MIN || id > INT32_MAX ||
                        phase > static_cast<std::uint8_t>(TouchPhase::Canceled) || !ReadPoint(in, t.position))
                        return Fail(why, "a damaged touch"), std::nullopt;
                    t.fingerId = static_cast<int>(id);
                    t.phase = static_cast<TouchPhase>(phase);
                }
            }
        }
        if (f.kind == SessionFeed::Kind::SafeArea) {
            ScreenInsets& s = f.insets;
            if (!ReadFloat(in, s.left) || !ReadFloat(in, s.right) || !ReadFloat(in, s.top) ||
                !ReadFloat(in, s.bottom) || s.left < 0 || s.right < 0 || s.top < 0 || s.bottom < 0)
                return Fail(why, "damaged screen insets"), std::nullopt;
        }
        if (head & Repeated) {
            const std::uint64_t times = in.Varint();
            // The writer stores a repeat only above 1, so 0 or 1 here means damage.
            if (in.Failed() || times < 2 || times > UINT32_MAX) return Fail(why, "a damaged repeat"), std::nullopt;
            f.repeat = static_cast<std::uint32_t>(times);
        }
        total += f.repeat;
        // A few bytes can claim billions of repeats, so feeds are limited apart from entries.
        // Checking after each entry keeps the 64-bit sum from wrapping.
        if (total > MaxFeeds) return Fail(why, "the record is too long"), std::nullopt;
        // Copied before the move below empties f's touch list.
        previous = f;
        record.feeds.push_back(std::move(f));
    }
    return record;
}
