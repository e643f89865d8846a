// What a session was fed, kept and fed again: the record's bytes read back
// to the same feeds, a fresh session fed them plays the same game, and bytes
// that were damaged or made up are refused with a reason, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Scripts/GameManager.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/SessionRecord.h"
#include "platform/core/Preferences.h"
#include "support/SessionFeeds.h"
#include "support/TestGame.h"
#include "tools/sim/ScreenPoints.h"

namespace {

using Kind = SessionFeed::Kind;

using session_feeds::EveryKindOfFeed;
using session_feeds::StepOf;

// Both failures here are EXPECTs, because a helper that returns a value cannot use ASSERT. A
// record that does not decode comes back as an empty list, so callers must assert the size before
// they index into it.
std::vector<SessionFeed> Decoded(const SessionRecorder& recorder) {
    std::string why;
    const std::vector<std::uint8_t> bytes = recorder.Bytes();
    std::optional<SessionRecording> record = SessionRecording::Decode(bytes, &why);
    EXPECT_TRUE(record) << why;
    return record ? record->feeds : std::vector<SessionFeed>{};
}

}  // namespace

// The seed has its high bits set, so a record that kept only 32 bits of it would fail. The size is
// asserted before the loop because the loop indexes the decoded feeds by the given ones.
TEST(SessionRecord, EveryFeedReadsBackAsItWasGiven) {
    SessionRecorder recorder;
    recorder.Begin(0xC0FFEE1234567890ull);
    const std::vector<SessionFeed> given = EveryKindOfFeed();
    for (const SessionFeed& f : given) recorder.Add(f);
    const std::vector<std::uint8_t> bytes = recorder.Bytes();
    std::optional<SessionRecording> record = SessionRecording::Decode(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->seed, 0xC0FFEE1234567890ull);
    ASSERT_EQ(record->feeds.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        const SessionFeed& got = record->feeds[i];
        EXPECT_EQ(got.kind, given[i].kind) << i;
        // Equal neighbours would be merged into one entry, so this also needs the shared list to
        // hold no two alike feeds in a row.
        EXPECT_EQ(got.repeat, 1u) << i;
        EXPECT_EQ(got.reason, given[i].reason) << i;
        // Only the two step kinds are compared whole. The other kinds are checked just for the
        // fields they are expected to bring back.
        if (given[i].kind == Kind::Step || given[i].kind == Kind::StepExactly) {
            EXPECT_TRUE(got.SameAs(given[i])) << "feed " << i;
        }
        // These keep the size of the screen but no fingers, whatever touches the given feed
        // carried.
        if (given[i].kind == Kind::LetGo || given[i].kind == Kind::Pause) {
            EXPECT_EQ(got.input.screenWidth, given[i].input.screenWidth) << i;
            EXPECT_TRUE(got.input.touches.empty()) << i;
        }
        if (given[i].kind == Kind::SafeArea) {
            EXPECT_EQ(got.insets, given[i].insets);
        }
    }
    // Five is the number of steps in the shared list, so adding or removing a step there means
    // changing both counts here.
    EXPECT_EQ(record->Steps(), 5u);
    EXPECT_EQ(recorder.Steps(), 5u);
    EXPECT_EQ(recorder.Feeds(), given.size());
}

// An idle screen is the same feed again and again: it costs its repeat count.
TEST(SessionRecord, ARunOfTheSameFeedIsOneEntry) {
    SessionRecorder recorder;
    InputSnapshot idle;
    for (int i = 0; i < 3600; ++i) recorder.Add(StepOf(1.0f / 60.0f, idle));
    InputSnapshot moved = idle;
    moved.axisHorizontal = 1.0f;
    recorder.Add(StepOf(1.0f / 60.0f, moved));
    // The header takes 13 of the 40 bytes, which leaves 27 for two entries. Without merging, 3600
    // entries of even one byte each would be far over. As a varint of seven bits a byte, the count
    // 3600 itself fits in two.
    EXPECT_LE(recorder.Bytes().size(), 40u) << "a minute of one feed and one change";
    const std::vector<SessionFeed> feeds = Decoded(recorder);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].repeat, 3600u);
    EXPECT_EQ(feeds[1].repeat, 1u);
    EXPECT_EQ(feeds[1].input.axisHorizontal, 1.0f);
}

// Restart forgets the feeds and the step count but keeps the seed. An entry holds only what
// changed since the one before it, so the first feed after a restart has to be written against a
// default input, which is what the decoder starts from.
TEST(SessionRecord, RestartKeepsOnlyWhatComesAfterIt) {
    SessionRecorder recorder;
    recorder.Begin(42);
    InputSnapshot in;
    in.axisVertical = -1.0f;
    for (int i = 0; i < 10; ++i) recorder.Add(StepOf(0.02f, in, Kind::Step));
    recorder.Restart();
    InputSnapshot later;
    later.axisHorizontal = 0.5f;
    recorder.Add(StepOf(0.03f, later, Kind::Step));
    const std::vector<SessionFeed> feeds = Decoded(recorder);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].seconds, 0.03f);
    EXPECT_EQ(feeds[0].input.axisHorizontal, 0.5f);
    EXPECT_EQ(feeds[0].input.axisVertical, 0.0f) << "read against a fresh start, not the forgotten feeds";
    EXPECT_EQ(recorder.Seed(), 42u);
    EXPECT_EQ(recorder.Steps(), 1u);
}

// The whole point: a fresh session with the record's seed, fed what the first
// one was fed (real-time steps cut by the session, presses on the title, a
// run, a pause by a key, a stay away), ends in the very same state.
TEST(SessionRecord, AFreshSessionFedTheRecordPlaysTheSameGame) {
    MemoryPreferences firstStore;
    SessionRecorder recorder;
    std::string firstState;
    {
        TestGame first(&firstStore, {}, 20261225);
        // Attached before the safe area and the first step, so that both are in the record. Begin
        // is not called here, yet the seed is checked below: it reaches the recorder from the
        // session.
        first.session.SetRecorder(&recorder);
        InputSnapshot in;
        in.mousePresent = true;
        first.session.SetSafeArea({30.0f, 20.0f, 0.0f, 10.0f});
        // The title has to be laid out before its PLAY button can be found on the screen.
        for (int i = 0; i < 5; ++i) first.session.Step(0.017f, in);
        screens::Tapper tap;
        const std::optional<Vec2> play = screens::FindButtonCenter(first.scene, "PLAY");
        ASSERT_TRUE(play);
        tap.Queue(*play);
        for (int i = 0; i < 400; ++i) {
            InputSnapshot frame = in;
            frame.mouseDown = frame.mouseUp = false;
            tap.Fill(frame);
            // Changes every 40 frames and repeats after 160: -0.6 for frames 0 to 39, 0 to 79, 1
            // to 119, then 0 to 159.
            frame.axisHorizontal = (i / 40) % 2 ? 0.0f : ((i / 80) % 2 ? 1.0f : -0.6f);
            frame.navigation.pause = i == 250;
            frame.navigation.back = i == 300;
            // Every seventh step is about three times as long as the others, so the session gets
            // uneven time to cut up.
            first.session.Step(i % 7 == 0 ? 0.05f : 0.0166f, frame);
            if (i == 350) {
                first.session.Pause(PauseReason::FocusLost, in);
                first.session.Resume(PauseReason::FocusLost);
            }
        }
        // Guards against an empty success: two games both stuck on the title would also end in
        // equal states.
        ASSERT_EQ(first.game.gameManager->State(), GameState::Playing);
        firstState = first.session.DebugJson();
        first.session.SetRecorder(nullptr);
    }
    std::string why;
    std::optional<SessionRecording> record = SessionRecording::Decode(recorder.Bytes(), &why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->seed, 20261225u);

    // A store of its own, so nothing the first game saved can help the second one match.
    MemoryPreferences againStore;
    TestGame again(&againStore, {}, record->seed);
    again.host.Play(*record);
    EXPECT_EQ(again.session.DebugJson(), firstState);
    // The replay runs one frame for each recorded step, repeats counted, with none added or
    // dropped.
    EXPECT_EQ(again.host.FramesRun(), record->Steps());
}

namespace {

// The five equal steps at the end merge into one entry with a repeat count, so the cuts made from
// this record also fall around such an entry.
std::vector<std::uint8_t> ValidRecord() {
    SessionRecorder recorder;
    recorder.Begin(7);
    for (const SessionFeed& f : EveryKindOfFeed()) recorder.Add(f);
    for (int i = 0; i < 5; ++i) recorder.Add(StepOf(0.01f, {}));
    return recorder.Bytes();
}

struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
};

// Thirteen bytes: four of magic, one of format and eight of seed, all zero. On its own it is a
// readable record with no feeds.
std::vector<std::uint8_t> Header() {
    std::vector<std::uint8_t> b = {'M', 'G', 'S', 'R', SessionRecorder::Format};
    b.resize(b.size() + 8, 0);
    return b;
}

// Takes the head by value, so the caller's bytes stay as they were and the result can be extended
// again.
std::vector<std::uint8_t> With(std::vector<std::uint8_t> head, std::initializer_list<std::uint8_t> more) {
    head.insert(head.end(), more);
    return head;
}

}  // namespace

TEST(SessionRecord, DamagedOrMadeUpBytesAreRefusedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint8_t nanBytes[4];
    // Copied in the host's byte order, which agrees with the little-endian floats written out by
    // hand below on a little-endian host.
    std::memcpy(nanBytes, &nan, 4);
    const float two = 2.0f;
    std::uint8_t twoBytes[4];
    std::memcpy(twoBytes, &two, 4);
    std::vector<std::uint8_t> tooLarge = Header();
    // One byte over the cap in total, header included. The filler is an entry that carries no
    // further bytes, so the size is the only thing wrong.
    tooLarge.resize(SessionRecording::MaxBytes + 1, 0x18);  // a valid-looking entry, over and over
    // Only a refusal with some reason is checked, not which reason. Keep the bytes ahead of the
    // intended damage well formed, or a case can pass without reaching what its name says.
    const std::vector<Damage> cases = {
        {"empty", {}},
        {"another file", {'m', 'o', 's', 's', 'g', 'l', 'a', 'd', 'e', '-', 'p', 'r', 'e', 'f', 's'}},
        {"a newer format", With({'M', 'G', 'S', 'R', 2, 0, 0, 0, 0, 0, 0, 0, 0}, {0x18})},
        {"the seed cut short", {'M', 'G', 'S', 'R', SessionRecorder::Format, 1, 2}},
        {"an unknown kind", With(Header(), {0x1e})},
        {"the reserved bit", With(Header(), {0x98})},
        {"seconds cut short", With(Header(), {0x10, 0x00, 0x00})},
        {"seconds not a number", With(Header(), {0x10, nanBytes[0], nanBytes[1], nanBytes[2], nanBytes[3]})},
        {"an empty change mask", With(Header(), {0x08, 0x00})},
        {"an unknown input field", With(Header(), {0x08, 0x40})},
        {"an axis past full", With(Header(), {0x08, 0x04, twoBytes[0], twoBytes[1], twoBytes[2], twoBytes[3], 0, 0, 0, 0})},
        {"unknown buttons", With(Header(), {0x08, 0x01, 0x00, 0xf8})},
        {"a screen of no width", With(Header(), {0x08, 0x08, 0x00, 0x10})},
        {"a screen far too wide", With(Header(), {0x08, 0x08, 0xff, 0xff, 0x7f, 0x10})},
        {"seventeen fingers", With(Header(), {0x08, 0x10, 17})},
        {"a touch of an unknown phase", With(Header(), {0x08, 0x10, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a repeat of one", With(Header(), {0x38, 0x01})},
        {"a varint that never ends", With(Header(), {0x38, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        {"negative insets", With(Header(), {0x1d, 0, 0, 0x80, 0xbf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"over the size cap", tooLarge},
    };
    for (const Damage& c : cases) {
        std::string why;
        EXPECT_FALSE(SessionRecording::Decode(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Every cut of a good record either reads (it ended between entries) or
    // is refused; nothing in between.
    const std::vector<std::uint8_t> good = ValidRecord();
    // Without this, a decoder that refused everything would get through the loop below with no
    // failed check inside it.
    ASSERT_TRUE(SessionRecording::Decode(good));
    int readable = 0;
    // Runs from the empty record to one byte short of the whole. Cuts shorter than 13 bytes end
    // inside the header, and the cut at 13 is the bare header.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string why;
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        if (SessionRecording::Decode(cut, &why)) {
            ++readable;
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_GE(readable, 2) << "the bare header and at least one whole entry read";
    // If the decoder took half-read entries as good, the count would climb towards the number of
    // cuts.
    EXPECT_LT(readable, static_cast<int>(good.size()) / 2) << "most cuts fall inside an entry";
}

// A repeat count is a number, not an allocation: four billion idle frames are
// one entry.
TEST(SessionRecord, AHugeRepeatCountCostsNoMemory) {
    // The first entry is one step with its four bytes of seconds. The second repeats it, and its
    // varint ff ff ff ff 0f gives 7 + 7 + 7 + 7 + 4 set bits, which is 4294967295. Together that
    // makes 4294967296 steps, one more than 32 bits can hold, so Steps has to add up in 64.
    std::vector<std::uint8_t> bytes = With(Header(), {0x10, 0, 0, 0x80, 0x3c, 0x38, 0xff, 0xff, 0xff, 0xff, 0x0f});
    std::optional<SessionRecording> record = SessionRecording::Decode(bytes);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->feeds.size(), 2u);
    EXPECT_EQ(record->feeds[1].repeat, 0xffffffffu);
    EXPECT_EQ(record->Steps(), 0x100000000ull);
    // Past the cap on feeds altogether.
    bytes = With(bytes, {0x38, 0xff, 0xff, 0xff, 0xff, 0x0f});
    std::string why;
    // The added entry brings the total to 1 + 2 x 4294967295 = 8589934591. The cap therefore lies
    // below that and no lower than the 4294967296 accepted above.
    EXPECT_FALSE(SessionRecording::Decode(bytes, &why));
    EXPECT_NE(why.find("too long"), std::string::npos) << why;
}
