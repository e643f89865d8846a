// Kept and shared runs: the record's envelope, its link text and packing, and
// the daily garden's seed, dates and kept numbers. Records come from strangers,
// so most cases here are bytes someone else made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DailyGarden.h"
#include "platform/compose/RunPacking.h"
#include "platform/compose/RunRecord.h"
#include "platform/core/Preferences.h"
#include "platform/storage/SharedPreferences.h"

namespace {

// The spoiling cases below rely on this layout: the build id is 16 characters long, so it fills
// bytes 7 to 22 and the flags land at 23. Another length would shift every offset after it. The
// claim reads won, room 10, 412 coins and 191250 ms.
RunRecord Sample() {
    RunRecord r;
    r.buildId = "1.0.0+abc/x86_64";
    r.largeText = true;
    r.longStick = false;
    r.dailyDate = 20261225;
    r.claim = {true, 10, 412, 191'250};
    r.feedsBefore = 37;
    r.session = {'M', 'G', 'S', 'R', 1, 9, 9, 9};
    return r;
}

// Compares field by field, so a failure names the field that was lost.
void ExpectSame(const RunRecord& a, const RunRecord& b) {
    EXPECT_EQ(a.buildId, b.buildId);
    EXPECT_EQ(a.largeText, b.largeText);
    EXPECT_EQ(a.longStick, b.longStick);
    EXPECT_EQ(a.dailyDate, b.dailyDate);
    EXPECT_EQ(a.claim, b.claim);
    EXPECT_EQ(a.feedsBefore, b.feedsBefore);
    EXPECT_EQ(a.session, b.session);
}

}  // namespace

TEST(RunRecord, EveryFieldSurvivesTheRoundTrip) {
    ExpectSame(*RunRecord::Decode(Sample().Encode()), Sample());
    // The opposite of the sample: no daily date, both settings flipped, and the smallest claim
    // that decodes, since room 0 is refused.
    RunRecord plain = Sample();
    plain.dailyDate = 0;
    plain.largeText = false;
    plain.longStick = true;
    plain.claim = {false, 1, 0, 0};
    plain.feedsBefore = 0;
    ExpectSame(*RunRecord::Decode(plain.Encode()), plain);
}

TEST(RunRecord, BytesSomeoneElseMadeAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = Sample().Encode();
    // Offsets: 0..5 magic, 6 id length, 7.. id (16), 23 flags, then varints.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Each case breaks one rule. Resizing to 10 leaves three of the id's 16 bytes; clearing bit 8
    // of the flags drops the daily mark while its date stays in the stream; resizing to 26 leaves
    // two bytes after the flags.
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }},
        {"newer format", [](auto& b) { b[5] = 2; }},
        {"no build id", [](auto& b) { b[6] = 0; }},
        {"build id past the end", [](auto& b) { b.resize(10); }},
        {"build id with a space", [](auto& b) { b[8] = ' '; }},
        {"unknown flag", [](auto& b) { b[23] |= 0x40; }},
        {"daily flag without a date", [](auto& b) { b[23] &= ~8; }},
        {"cut in the varints", [](auto& b) { b.resize(26); }},
        {"bytes after the session", [](auto& b) { b.push_back(0); }},
        {"session cut short", [](auto& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one fault does not hide behind the one before.
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes);
        std::string why;
        EXPECT_FALSE(RunRecord::Decode(bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(RunRecord, ClaimsAndDatesOutsideTheGameAreRefused) {
    struct Case {
        const char* what;
        std::function<void(RunRecord&)> change;
        bool ok;
    };
    // Encode writes these values as given, and it is Decode that refuses them. The coin and time
    // cases are one past the limit, the first values out of range. 2028 is a leap year, but 2100
    // is not, being divisible by 100 and not by 400.
    const std::vector<Case> cases = {
        {"room 0", [](RunRecord& r) { r.claim.room = 0; }, false},
        {"room 100", [](RunRecord& r) { r.claim.room = 100; }, false},
        {"too many coins", [](RunRecord& r) { r.claim.coins = RunRecord::MaxCoins + 1; }, false},
        {"longer than a day", [](RunRecord& r) { r.claim.milliseconds = RunRecord::MaxMilliseconds + 1; }, false},
        {"30 February", [](RunRecord& r) { r.dailyDate = 20260230; }, false},
        {"29 February of a leap year", [](RunRecord& r) { r.dailyDate = 20280229; }, true},
        {"29 February of 2100", [](RunRecord& r) { r.dailyDate = 21000229; }, false},
        {"month 13", [](RunRecord& r) { r.dailyDate = 20261301; }, false},
        {"empty session", [](RunRecord& r) { r.session.clear(); }, false},
    };
    for (const Case& c : cases) {
        RunRecord r = Sample();
        c.change(r);
        EXPECT_EQ(RunRecord::Decode(r.Encode()).has_value(), c.ok) << c.what;
    }
}

TEST(RunRecord, AnOverlongVarintOrHugeSizeNeverReadsPastTheEnd) {
    std::vector<std::uint8_t> bytes = Sample().Encode();
    bytes.resize(24);  // up to the flags
    // Each 0xff has the bit that says another byte follows. Twelve of them carry 84 bits, more
    // than a 64-bit number holds, and then the input ends, so a reader must stop for one reason or
    // the other.
    for (int i = 0; i < 12; ++i) bytes.push_back(0xff);  // a varint that never ends
    EXPECT_FALSE(RunRecord::Decode(bytes));
    std::vector<std::uint8_t> big(RunRecord::MaxBytes + 1, 0);
    std::string why;
    EXPECT_FALSE(RunRecord::Decode(big, &why));
    // The bytes are all zero and lack the magic too, so this exact reason shows that the size is
    // judged before the content.
    EXPECT_EQ(why, "the record is too large");
}

TEST(RunText, Base64UrlRoundTripsEveryLengthAndRefusesOtherText) {
    // Lengths 0 to 39 cover all three remainders a base64 group can leave. The first byte is 250,
    // whose top six bits are 62, so each non-empty text starts with '-', a character where this
    // alphabet differs from plain base64.
    for (std::size_t n = 0; n < 40; ++n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 250);
        const std::string text = RunText::Base64Url(bytes);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(RunText::FromBase64Url(text, 100), bytes) << n;
    }
    EXPECT_EQ(RunText::FromBase64Url("TWFu", 100), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(RunText::FromBase64Url("TWE=", 100), (std::vector<std::uint8_t>{'M', 'a'}));  // padding tolerated
    // '+' and '/' belong to the other base64 alphabet. "T" and "TWFuT" end in a lone character,
    // whose six bits cannot make a byte.
    for (const char* bad : {"TWF+", "TW/u", "T", "TWFuT", "TWF u", "TWF%"})
        EXPECT_FALSE(RunText::FromBase64Url(bad, 100)) << bad;
    // Three characters hold 18 bits for two bytes. 'F' is 000101, so the two spare bits are 01;
    // the accepted "TWE" ends in 000100.
    EXPECT_FALSE(RunText::FromBase64Url("TWF", 100));  // leftover bits set: not what an encoder writes
    EXPECT_FALSE(RunText::FromBase64Url("TWFuTWFu", 5));  // over the cap
}

TEST(RunText, TheFragmentSaysTheDailyGardensDateAndHoldsTheRun) {
    const std::vector<std::uint8_t> packed{1, 2, 3, 250};
    // Date 0 means no daily garden, so the date part is left out.
    EXPECT_EQ(RunText::Fragment(packed, 0), "run=AQID-g");
    EXPECT_EQ(RunText::Fragment(packed, 20261225), "daily=2026-12-25&run=AQID-g");
    // The run is found with or without an address or '#', and among other keys before and after
    // it.
    for (const char* link : {"https://example.org/mossglade/#daily=2026-12-25&run=AQID-g", "#run=AQID-g",
                             "run=AQID-g", "http://x/#other=1&run=AQID-g&later=2"})
        EXPECT_EQ(RunText::FromFragment(link, 100), packed) << link;
    // "#runs=" shows that the key must match whole, not just by its beginning.
    for (const char* link : {"https://example.org/", "#daily=2026-12-25", "#run=%%%", "#runs=AQID"})
        EXPECT_FALSE(RunText::FromFragment(link, 100)) << link;
}

TEST(RunPacking, PacksAndUnpacksAndStopsAtTheCap) {
    std::vector<std::uint8_t> bytes;
    // Six bytes in seven are zero, so the data packs well below a quarter of its 5000 bytes.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i : 0));
    const std::vector<std::uint8_t> packed = RunPacking::Pack(bytes);
    ASSERT_FALSE(packed.empty());
    EXPECT_LT(packed.size(), bytes.size() / 4);
    EXPECT_EQ(packed[0], 0x78);  // the zlib header CompressionStream("deflate") writes too
    EXPECT_EQ(RunPacking::Unpack(packed, bytes.size()), bytes);
    // A bomb: a megabyte of zeros is a kilobyte packed; a small cap stops it.
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const std::vector<std::uint8_t> bomb = RunPacking::Pack(zeros);
    // The cap limits the unpacked size, not the packed one; a cap equal to the true size still
    // passes, as the next line shows.
    EXPECT_FALSE(RunPacking::Unpack(bomb, 4096));
    EXPECT_TRUE(RunPacking::Unpack(bomb, zeros.size()));
    // Cut short, spoiled, trailing bytes: not one whole stream.
    std::vector<std::uint8_t> cut(packed.begin(), packed.end() - 3);
    // A zlib stream ends in a four-byte checksum, so losing three bytes leaves the data in place
    // but the stream unfinished.
    EXPECT_FALSE(RunPacking::Unpack(cut, bytes.size()));
    std::vector<std::uint8_t> spoiled = packed;
    spoiled[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(RunPacking::Unpack(spoiled, bytes.size()));
    std::vector<std::uint8_t> trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(RunPacking::Unpack(trailing, bytes.size()));
    EXPECT_FALSE(RunPacking::Unpack({}, 10));
}

TEST(RunPacking, ALinkCarriesARecordThereAndBack) {
    const std::vector<std::uint8_t> record = Sample().Encode();
    const std::string link = "https://mossglade.example/#" + RunPacking::LinkFragment(record, 20261225);
    EXPECT_NE(link.find("#daily=2026-12-25&run="), std::string::npos);
    EXPECT_EQ(RunPacking::RecordFromLink(link), record);
    std::string why;
    // Five characters carry 30 bits, so the end of the packed stream is gone, whichever step
    // notices it first.
    EXPECT_FALSE(RunPacking::RecordFromLink(link.substr(0, link.size() - 5), &why));
    EXPECT_FALSE(why.empty());
}

TEST(DailyGarden, DatesSeedsAndDayNumbers) {
    EXPECT_EQ(DailyGarden::DateOf(0), 19700101);
    EXPECT_EQ(DailyGarden::DateOf(1798156800), 20261225);  // 2026-12-25 00:00 UTC
    // One second before midnight UTC is still the day before, so the day turns at the same instant
    // everywhere.
    EXPECT_EQ(DailyGarden::DateOf(1798156800 - 1), 20261224);
    EXPECT_EQ(DailyGarden::DateOf(951782400), 20000229);
    // Day 1 is 1 January 2025. That year has 365 days, so the next 1 January is day 366, and the
    // day before day 1 gives 0.
    EXPECT_EQ(DailyGarden::DayNumber(20250101), 1);
    EXPECT_EQ(DailyGarden::DayNumber(20260101), 366);
    EXPECT_EQ(DailyGarden::DayNumber(20241231), 0);
    EXPECT_TRUE(ValidDate(DailyGarden::Today()));
    // The same date is the same seed; the next day another.
    EXPECT_EQ(DailyGarden::SeedFor(20261225), DailyGarden::SeedFor(20261225));
    EXPECT_NE(DailyGarden::SeedFor(20261225), DailyGarden::SeedFor(20261226));
}

TEST(DailyGarden, TheDaysBestIsKeptAndANewDayStartsAfresh) {
    MemoryPreferences store;
    // DailyGarden reads and writes through this shared pointer. It is set back to null at the end
    // because the store is a local variable.
    Preferences::SetCurrent(&store);
    const int day = 20261225, next = 20261226;
    EXPECT_EQ(DailyGarden::TitleLine(day), "");
    DailyGarden::RecordBot(day, 6);
    EXPECT_EQ(DailyGarden::TitleLine(day), "Bot reached Room 6");
    DailyGarden::RecordRun(day, 4, 31);
    // Room and coins are kept separately: 4 comes from the first run and 50 from the second,
    // though neither run had both.
    DailyGarden::RecordRun(day, 3, 50);  // a worse room, more coins: the best of each is kept
    EXPECT_EQ(DailyGarden::BestRoom(day), 4);
    EXPECT_EQ(DailyGarden::BestCoins(day), 50);
    EXPECT_EQ(DailyGarden::TitleLine(day), "Today: Room 4 \u00b7 50 coins \u00b7 Bot reached Room 6");
    EXPECT_EQ(DailyGarden::BestRoom(next), 0);
    // One day is held at a time, so this replaces the earlier day's numbers, and a result with an
    // older date is then ignored.
    DailyGarden::RecordRun(next, 1, 2);
    EXPECT_EQ(DailyGarden::BestRoom(next), 1);
    EXPECT_EQ(DailyGarden::BestRoom(day), 0);  // yesterday's record gave way to today's
    DailyGarden::RecordRun(day, 9, 90);        // a late save from yesterday changes nothing today
    EXPECT_EQ(DailyGarden::BestRoom(next), 1);
    EXPECT_EQ(DailyGarden::BestCoins(next), 2);
    // SavedGarden takes the place of a room number, and the title line turns it into words.
    DailyGarden::RecordRun(next, DailyGarden::SavedGarden, 400);
    DailyGarden::RecordBot(next, DailyGarden::SavedGarden);
    EXPECT_EQ(DailyGarden::TitleLine(next), "Today: garden saved \u00b7 400 coins \u00b7 Bot saved the garden");
    Preferences::SetCurrent(nullptr);
}

TEST(DailyGarden, TwoCopiesOfTheGameMergeToTheBestOfEach) {
    // Two copies read the same stored day, each plays, each saves: the stored
    // result holds the better room of one and the better coins of the other.
    const int day = 20261225;
    PreferenceEntries stored;
    SharedPreferences first, second;
    first.Absorb(stored);
    second.Absorb(stored);
    Preferences::SetCurrent(&first);
    DailyGarden::RecordRun(day, 7, 10);
    // The first copy leaves room 7 and 10 coins. The second, which read the store before that,
    // merges room 3 and 80 coins onto it, giving 7 and 80; writing its own view over the top would
    // lose the 7.
    stored = first.MergedOnto(stored);
    Preferences::SetCurrent(&second);
    DailyGarden::RecordRun(day, 3, 80);
    stored = second.MergedOnto(stored);
    MemoryPreferences reader;
    // Copies the merged entries into a plain store, so the checks read the stored result and not
    // what either copy remembers.
    for (const auto& [k, v] : stored) reader.SetInt(k, v);
    Preferences::SetCurrent(&reader);
    EXPECT_EQ(DailyGarden::BestRoom(day), 7);
    EXPECT_EQ(DailyGarden::BestCoins(day), 80);
    Preferences::SetCurrent(nullptr);
}
