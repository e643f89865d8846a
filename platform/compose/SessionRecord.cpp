#include "platform/compose/SessionRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A float's bits (this Emscripten's library has no std::bit_cast).
std::uint32_t BitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
float FloatOf(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

constexpr char Magic[4] = {'M', 'G', 'S', 'R'};
constexpr std::size_t HeaderSize = 4 + 1 + 8;
constexpr std::uint8_t KindBits = 0x07;
constexpr std::uint8_t SameSeconds = 0x08;
constexpr std::uint8_t SameInput = 0x10;
constexpr std::uint8_t Repeated = 0x20;
constexpr std::uint8_t FocusReason = 0x40;
constexpr std::uint8_t LastKind = static_cast<std::uint8_t>(SessionFeed::Kind::SafeArea);

// Which parts of an input snapshot an entry carries.
enum FieldBits : std::uint8_t { Flags = 1, Mouse = 2, Axes = 4, Screen = 8, Touches = 16, AllFields = 31 };
constexpr int FlagCount = 11;
constexpr int MaxScreenSide = 1 << 15;

std::uint16_t FlagsOf(const InputSnapshot& in) {
    const bool bits[FlagCount] = {in.mouseDown,          in.mouseHeld,          in.mouseUp,
                                  in.mousePresent,       in.navigation.up,      in.navigation.down,
                                  in.navigation.left,    in.navigation.right,   in.navigation.confirm,
                                  in.navigation.back,    in.navigation.pause};
    std::uint16_t flags = 0;
    for (int i = 0; i < FlagCount; ++i) flags |= static_cast<std::uint16_t>(bits[i] ? 1u << i : 0u);
    return flags;
}

void SetFlags(InputSnapshot& in, std::uint16_t flags) {
    bool* bits[FlagCount] = {&in.mouseDown,         &in.mouseHeld,         &in.mouseUp,
                             &in.mousePresent,      &in.navigation.up,     &in.navigation.down,
                             &in.navigation.left,   &in.navigation.right,  &in.navigation.confirm,
                             &in.navigation.back,   &in.navigation.pause};
    for (int i = 0; i < FlagCount; ++i) *bits[i] = (flags >> i) & 1u;
}

bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase ||
            BitsOf(a[i].position.x) != BitsOf(b[i].position.x) || BitsOf(a[i].position.y) != BitsOf(b[i].position.y))
            return false;
    }
    return true;
}

bool SameBits(float a, float b) { return BitsOf(a) == BitsOf(b); }
bool SameBits(Vec2 a, Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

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

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& to) : out(to) {}
    void Byte(std::uint8_t b) { out.push_back(b); }
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    void Signed(std::int64_t v) { Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void Fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Float(float f) { Fixed(BitsOf(f), 4); }
    void Point(Vec2 p) {
        Float(p.x);
        Float(p.y);
    }

private:
    std::vector<std::uint8_t>& out;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> from) : in(from) {}
    bool Done() const { return at == in.size(); }
    bool Byte(std::uint8_t& b) {
        if (at >= in.size()) return false;
        b = in[at++];
        return true;
    }
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return shift < 63 || b <= 1;
        }
        return false;
    }
    bool Signed(std::int64_t& v) {
        std::uint64_t u = 0;
        if (!Varint(u)) return false;
        v = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
        return true;
    }
    bool Fixed(std::uint64_t& v, int bytes) {
        if (in.size() - at < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
        return true;
    }
    // Only finite numbers: nothing the game was ever fed is anything else.
    bool Float(float& f) {
        std::uint64_t bits = 0;
        if (!Fixed(bits, 4)) return false;
        f = FloatOf(static_cast<std::uint32_t>(bits));
        return std::isfinite(f);
    }
    bool Point(Vec2& p) { return Float(p.x) && Float(p.y); }

private:
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
};

bool Fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

}  // namespace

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

void SessionRecorder::Restart() {
    bytes.clear();
    bytes.insert(bytes.end(), Magic, Magic + 4);
    Writer w(bytes);
    w.Byte(Format);
    w.Fixed(seed, 8);
    last.reset();
    previous = SessionFeed{};
    steps = 0;
    feeds = 0;
}

void SessionRecorder::Add(const SessionFeed& given) {
    using Kind = SessionFeed::Kind;
    // What a kind does not use is carried over from the entry before, so it
    // costs nothing to write.
    SessionFeed feed = given;
    const SessionFeed& before = last ? *last : previous;
    if (feed.kind != Kind::Step && feed.kind != Kind::StepExactly) feed.seconds = before.seconds;
    if (feed.kind == Kind::Resume || feed.kind == Kind::SafeArea) feed.input = before.input;
    const std::uint32_t times = std::max<std::uint32_t>(feed.repeat, 1);
    feeds += times;
    if (feed.kind == Kind::Step || feed.kind == Kind::StepExactly) steps += times;
    if (last && last->SameAs(feed) && last->repeat <= UINT32_MAX - times) {
        last->repeat += times;
        return;
    }
    if (last) {
        Flush(bytes);
        previous = *last;
    }
    last = feed;
    last->repeat = times;
}

std::vector<std::uint8_t> SessionRecorder::Bytes() const {
    std::vector<std::uint8_t> out = bytes;
    if (last) Flush(out);
    return out;
}

void SessionRecorder::Flush(std::vector<std::uint8_t>& out) const {
    const SessionFeed& f = *last;
    Writer w(out);
    const bool sameSeconds = SameBits(f.seconds, previous.seconds);
    const std::uint8_t changed = ChangedFields(f.input, previous.input);
    std::uint8_t head = static_cast<std::uint8_t>(f.kind);
    if (sameSeconds) head |= SameSeconds;
    if (changed == 0) head |= SameInput;
    if (f.repeat > 1) head |= Repeated;
    if (f.reason == PauseReason::FocusLost) head |= FocusReason;
    w.Byte(head);
    if (!sameSeconds) w.Float(f.seconds);
    if (changed != 0) {
        w.Byte(changed);
        if (changed & Flags) w.Fixed(FlagsOf(f.input), 2);
        if (changed & Mouse) w.Point(f.input.mousePosition);
        if (changed & Axes) {
            w.Float(f.input.axisHorizontal);
            w.Float(f.input.axisVertical);
        }
        if (changed & Screen) {
            w.Varint(static_cast<std::uint64_t>(f.input.screenWidth));
            w.Varint(static_cast<std::uint64_t>(f.input.screenHeight));
        }
        if (changed & Touches) {
            w.Varint(f.input.touches.size());
            for (const Touch& t : f.input.touches) {
                w.Signed(t.fingerId);
                w.Byte(static_cast<std::uint8_t>(t.phase));
                w.Point(t.position);
            }
        }
    }
    if (f.kind == SessionFeed::Kind::SafeArea) {
        w.Float(f.insets.left);
        w.Float(f.insets.right);
        w.Float(f.insets.top);
        w.Float(f.insets.bottom);
    }
    if (f.repeat > 1) w.Varint(f.repeat);
}

std::uint64_t SessionRecording::Steps() const {
    std::uint64_t n = 0;
    for (const SessionFeed& f : feeds)
        if (f.kind == SessionFeed::Kind::Step || f.kind == SessionFeed::Kind::StepExactly) n += f.repeat;
    return n;
}

std::optional<SessionRecording> SessionRecording::Decode(std::span<const std::uint8_t> bytes, std::string* why) {
    if (bytes.size() > MaxBytes) return Fail(why, "the record is too large"), std::nullopt;
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic, 4) != 0)
        return Fail(why, "not a recorded session"), std::nullopt;
    if (bytes[4] != SessionRecorder::Format)
        return Fail(why, "a recorded session of another format"), std::nullopt;
    Reader r(bytes.subspan(5));
    SessionRecording record;
    std::uint64_t seedBits = 0;
    r.Fixed(seedBits, 8);
    record.seed = seedBits;

    SessionFeed previous;
    std::uint64_t total = 0;
    while (!r.Done()) {
        if (record.feeds.size() >= MaxEntries) return Fail(why, "the record has too many entries"), std::nullopt;
        std::uint8_t head = 0;
        r.Byte(head);
        const std::uint8_t kind = head & KindBits;
        if (kind > LastKind || (head & 0x80)) return Fail(why, "an entry of an unknown kind"), std::nullopt;
        SessionFeed f;
        f.kind = static_cast<SessionFeed::Kind>(kind);
        f.reason = (head & FocusReason) ? PauseReason::FocusLost : PauseReason::Asked;
        f.seconds = previous.seconds;
        f.input = previous.input;
        if (!(head & SameSeconds) && !r.Float(f.seconds)) return Fail(why, "a damaged time"), std::nullopt;
        if (!(head & SameInput)) {
            std::uint8_t changed = 0;
            if (!r.Byte(changed) || changed == 0 || (changed & ~AllFields))
                return Fail(why, "a damaged input"), std::nullopt;
            std::uint64_t v = 0, w = 0;
            if (changed & Flags) {
                if (!r.Fixed(v, 2) || v >> FlagCount) return Fail(why, "damaged buttons"), std::nullopt;
                SetFlags(f.input, static_cast<std::uint16_t>(v));
            }
            if ((changed & Mouse) && !r.Point(f.input.mousePosition))
                return Fail(why, "a damaged pointer"), std::nullopt;
            if (changed & Axes) {
                if (!r.Float(f.input.axisHorizontal) || !r.Float(f.input.axisVertical) ||
                    std::fabs(f.input.axisHorizontal) > 1.0f || std::fabs(f.input.axisVertical) > 1.0f)
                    return Fail(why, "damaged movement axes"), std::nullopt;
            }
            if (changed & Screen) {
                if (!r.Varint(v) || !r.Varint(w) || v == 0 || w == 0 || v > MaxScreenSide || w > MaxScreenSide)
                    return Fail(why, "a damaged screen size"), std::nullopt;
                f.input.screenWidth = static_cast<int>(v);
                f.input.screenHeight = static_cast<int>(w);
            }
            if (changed & Touches) {
                if (!r.Varint(v) || v > MaxTouches) return Fail(why, "too many touches"), std::nullopt;
                f.input.touches.assign(v, Touch{});
                for (Touch& t : f.input.touches) {
                    std::int64_t id = 0;
                    std::uint8_t phase = 0;
                    if (!r.Signed(id) || id < INT32_MIN || id > INT32_MAX || !r.Byte(phase) ||
                        phase > static_cast<std::uint8_t>(TouchPhase::Canceled) || !r.Point(t.position))
                        return Fail(why, "a damaged touch"), std::nullopt;
                    t.fingerId = static_cast<int>(id);
                    t.phase = static_cast<TouchPhase>(phase);
                }
            }
        }
        if (f.kind == SessionFeed::Kind::SafeArea) {
            ScreenInsets& s = f.insets;
            if (!r.Float(s.left) || !r.Float(s.right) || !r.Float(s.top) || !r.Float(s.bottom) || s.left < 0 ||
                s.right < 0 || s.top < 0 || s.bottom < 0)
                return Fail(why, "damaged screen insets"), std::nullopt;
        }
        if (head & Repeated) {
            std::uint64_t times = 0;
            if (!r.Varint(times) || times < 2 || times > UINT32_MAX) return Fail(why, "a damaged repeat"), std::nullopt;
            f.repeat = static_cast<std::uint32_t>(times);
        }
        total += f.repeat;
        if (total > MaxFeeds) return Fail(why, "the record is too long"), std::nullopt;
        previous = f;
        record.feeds.push_back(std::move(f));
    }
    return record;
}
