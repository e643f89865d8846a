// The kept and shared files' bytes, pinned: a session record, a run record and
// a kept run's file written from fixed values are exactly the bytes below, and
// the files kept in the repository (written by earlier builds) read and write
// back byte for byte. A change to any of these formats fails here first; a
// deliberate one is a new format number and a new expected string.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Scripts/RunSnapshot.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/SessionRecord.h"
#include "platform/storage/ByteCoding.h"
#include "platform/storage/KeptRunFile.h"
#include "support/SessionFeeds.h"

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen((std::string(MG_SOURCE_DIR) + "/" + path).c_str(), "rb");
    if (!f) return bytes;
    bytes.resize(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

// Writes a record's feeds again through a fresh recorder.
std::vector<std::uint8_t> Rerecorded(const SessionRecording& record) {
    SessionRecorder recorder;
    recorder.Begin(record.seed);
    for (const SessionFeed& f : record.feeds) recorder.Add(f);
    return recorder.Bytes();
}

// Every kind of entry and every field a session record writes: floats, the
// button bits, multi-byte screen sizes, negative and large finger ids, a
// repeat count past one byte, the pause reason and the insets.
SessionRecorder EveryField() {
    SessionRecorder recorder;
    recorder.Begin(0x0123456789ABCDEFull);
    for (const SessionFeed& f : session_feeds::EveryKindOfFeed()) recorder.Add(f);
    InputSnapshot held;
    held.touches = {{300, TouchPhase::Stationary, {0.5f, -2.0f}}};
    SessionFeed f = session_feeds::StepOf(0.02f, held);
    f.repeat = 300;
    recorder.Add(f);
    return recorder;
}

RunRecord SampleRun() {
    RunRecord r;
    r.buildId = "1.0.0+abc/x86_64";
    r.largeText = true;
    r.dailyDate = 20261225;
    r.claim = {true, 10, 412, 191'250};
    r.feedsBefore = (std::uint64_t{1} << 35) + 5;
    r.session = {'M', 'G', 'S', 'R', 1, 9, 9, 9};
    return r;
}

}  // namespace

TEST(ByteFormats, ASessionRecordIsTheseBytes) {
    const std::vector<std::uint8_t> bytes = EveryField().Bytes();
    EXPECT_EQ(Hex(bytes),
              "4d47535201efcdab8967452301118988883c00567dae3c04000040bf0000803f0810020600008048430080c842110100"
              "00000000c03344018988883c130b05000020440000b443010604000049430000c6420908e41392090a17000000000000"
              "000000000000000000000000005b5c1b1d00000d430000cc420000000000007c42210ad7a33c18800ad00501d8040200"
              "00003f000000c0ac02");
    std::optional<SessionRecording> record = SessionRecording::Decode(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(Rerecorded(*record), bytes);
}

TEST(ByteFormats, ARunRecordIsTheseBytes) {
    const std::vector<std::uint8_t> bytes = SampleRun().Encode();
    EXPECT_EQ(Hex(bytes),
              "4d4752554e0110312e302e302b6162632f7838365f36340be9d2d4090a9c0392d60b858080808001084d475352010909"
              "09");
    std::optional<RunRecord> again = RunRecord::Decode(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->feedsBefore, SampleRun().feedsBefore);
    EXPECT_EQ(again->Encode(), bytes);
}

TEST(ByteFormats, AKeptRunsFileIsTheseBytes) {
    KeptRun run;
    run.build = "b1";
    run.room = 3;
    run.snapshot = {1, 2, 3};
    run.recording = {4, 5};
    run.checks = {87.5f, 12, 3, 0xDEADBEEFu};
    const std::vector<std::uint8_t> bytes = run.Encode();
    EXPECT_EQ(Hex(bytes),
              "6d6f7373676c6164652d72756e0a010000002700000002000000623103000000030000000102030200000004050000af"
              "420c00000003000000efbeadde89914c38");
    std::optional<KeptRun> again = KeptRun::Decode(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Encode(), bytes);
}

// Files an earlier build wrote (the fuzzers' seeds) read, and write back to
// the very same bytes.
TEST(ByteFormats, FilesAnEarlierBuildWroteReadAndWriteBackTheSame) {
    for (const char* path : {"tests/fuzz/corpus/session_record/title-and-room-one.rec",
                             "tests/fuzz/corpus/session_record/room-one-standing.rec"}) {
        const std::vector<std::uint8_t> bytes = FileBytes(path);
        ASSERT_FALSE(bytes.empty()) << path;
        std::string why;
        std::optional<SessionRecording> record = SessionRecording::Decode(bytes, &why);
        ASSERT_TRUE(record) << path << ": " << why;
        EXPECT_EQ(Rerecorded(*record), bytes) << path;
    }

    const std::vector<std::uint8_t> shared = FileBytes("tests/fuzz/corpus/replay/lost-room1.mossglade-run");
    std::string why;
    std::optional<RunRecord> run = RunRecord::Decode(shared, &why);
    ASSERT_TRUE(run) << why;
    EXPECT_EQ(run->Encode(), shared);
    std::optional<SessionRecording> inside = SessionRecording::Decode(run->session, &why);
    ASSERT_TRUE(inside) << why;
    EXPECT_EQ(Rerecorded(*inside), run->session);

    const std::vector<std::uint8_t> kept = FileBytes("tests/fuzz/corpus/run/room1.run");
    std::optional<KeptRun> file = KeptRun::Decode(kept);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Encode(), kept);
    std::optional<RunSnapshot> snapshot = RunSnapshot::Decode(file->snapshot, &why);
    ASSERT_TRUE(snapshot) << why;
    EXPECT_EQ(snapshot->Encode(), file->snapshot);
}

namespace {

// `value` is written as exactly `bytes`, which read back as `value` to the end.
template <typename T>
void ExpectWrittenAs(T value, const std::vector<std::uint8_t>& bytes, void (ByteWriter::*write)(T),
                     T (ByteReader::*read)()) {
    ByteWriter w;
    (w.*write)(value);
    EXPECT_EQ(w.Bytes(), bytes) << value;
    ByteReader r(bytes);
    EXPECT_EQ((r.*read)(), value);
    EXPECT_TRUE(r.AtEnd()) << value;
}

}  // namespace

// Varints: the shortest encoding is written; any encoding of a number within
// ten bytes and 64 bits is read; anything else fails the reader.
TEST(ByteFormats, VarintsAreLeb128WithinTenBytesAnd64Bits) {
    struct Case {
        std::uint64_t value;
        std::vector<std::uint8_t> bytes;
    };
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::vector<Case> written = {
        {0, {0x00}},
        {127, {0x7f}},
        {128, {0x80, 0x01}},
        {300, {0xac, 0x02}},
        {std::uint64_t{1} << 63, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {most, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
    };
    for (const Case& c : written) ExpectWrittenAs(c.value, c.bytes, &ByteWriter::Varint, &ByteReader::Varint);
    const std::vector<Case> longer = {
        {0, {0x80, 0x00}},
        {1, {0x81, 0x80, 0x80, 0x00}},
        {5, {0x85, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
    };
    for (const Case& c : longer) {
        ByteReader r(c.bytes);
        EXPECT_EQ(r.Varint(), c.value);
        EXPECT_TRUE(r.AtEnd()) << c.value;
    }
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},
        {0x80},
        {0xff, 0xff, 0xff},
        {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02},        // bit 65
        {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x81, 0x00},  // an eleventh byte
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
    };
    for (const std::vector<std::uint8_t>& bytes : refused) {
        ByteReader r(bytes);
        EXPECT_EQ(r.Varint(), 0u) << bytes.size();
        EXPECT_TRUE(r.Failed()) << bytes.size();
        EXPECT_EQ(r.U8(), 0u) << "a failed reader reads zero";
    }

    struct Signed {
        std::int64_t value;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Signed> zigzag = {
        {0, {0x00}},
        {-1, {0x01}},
        {1, {0x02}},
        {-9, {0x11}},
        {300, {0xd8, 0x04}},
        {std::numeric_limits<std::int64_t>::min(), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {std::numeric_limits<std::int64_t>::max(), {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
    };
    for (const Signed& c : zigzag)
        ExpectWrittenAs(c.value, c.bytes, &ByteWriter::SignedVarint, &ByteReader::SignedVarint);
}

// Fixed widths, raw runs and expected text: little-endian, and nothing read
// past the end.
TEST(ByteFormats, FixedWidthsRawRunsAndExpectedText) {
    std::vector<std::uint8_t> onto = {'x'};
    ByteWriter w(onto);
    w.U16(0xBEEF);
    w.F32(-0.0f);
    w.Raw("ab");
    EXPECT_EQ(onto, (std::vector<std::uint8_t>{'x', 0xef, 0xbe, 0, 0, 0, 0x80, 'a', 'b'})) << "appended in place";

    ByteReader r(onto);
    EXPECT_TRUE(r.Expect("x"));
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_TRUE(std::signbit(r.F32())) << "a float comes back bit for bit";
    EXPECT_EQ(r.Left(), 2u);
    EXPECT_TRUE(r.Raw(3).empty()) << "more than is left";
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Left(), 0u);

    ByteReader other(onto);
    EXPECT_FALSE(other.Expect("xy"));
    EXPECT_TRUE(other.Failed());
    ByteReader shortOne(std::span<const std::uint8_t>(onto).first(2));
    EXPECT_EQ(shortOne.U8(), 'x');
    EXPECT_EQ(shortOne.U16(), 0u) << "one byte left of two";
    EXPECT_TRUE(shortOne.Failed());
}
