#pragma once
// A finished run as a file or a link carries it: what the game needs to play
// the run again on another machine and check it, around the session's own
// record (SessionRecorder's bytes).
//
// A run is kept as everything its session was fed from the moment the session
// was made, up to the step in which the run ended, plus the number of feeds
// that came before the run began (the title screen, earlier runs of the same
// session). Playing the record back fast-forwards through those, so a run
// that was not its session's first still starts from exactly the state it
// started from, with no snapshot of the scene to trust. Also carried: the
// build that recorded it (a build replays only its own records: another
// build's floating point or rules may differ), the two settings that move
// what a press hits (text size, stick length), whether the run was the daily
// garden of a date (it then began in a session seeded from the date, the game
// beginning the run itself right after the session's first feed),
// and what the run claims: won or lost, the room reached, the coins, the time.
//
// The bytes (integers as LEB128 varints):
//   "MGRUN" 0x01                     magic and format
//   u8 n, n bytes                    build id (1..64 printable ASCII)
//   u8 flags                         1 won, 2 large text, 4 long stick, 8 daily
//   varint day                       the daily garden's date as yyyymmdd, 0 when not daily
//   varint room, coins, milliseconds the claim
//   varint feeds before the run
//   varint n, n bytes                the session record
// Nothing may follow. Records come from strangers: Decode caps the size,
// checks every field, and never allocates more than the input justifies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RunClaim {
    bool won = false;
    int room = 0;            // the room reached, 1..10
    int coins = 0;           // the run's coins as the end panel shows them
    std::int64_t milliseconds = 0;  // game time from the run's start to its end

    bool operator==(const RunClaim&) const = default;
};

struct RunRecord {
    static constexpr std::size_t MaxBytes = (8u << 20) + 256;
    static constexpr std::size_t MaxBuildId = 64;
    static constexpr int MaxRoom = 99;
    static constexpr int MaxCoins = 10'000'000;
    static constexpr std::int64_t MaxMilliseconds = 24ll * 3600 * 1000;

    std::string buildId;
    bool largeText = false;
    bool longStick = false;
    int dailyDate = 0;       // yyyymmdd; 0: not a daily garden
    RunClaim claim;
    std::uint64_t feedsBefore = 0;
    std::vector<std::uint8_t> session;  // SessionRecorder::Bytes()

    bool Daily() const { return dailyDate != 0; }

    std::vector<std::uint8_t> Encode() const;
    // Reads the envelope; nothing, and why in `why`, when any field is wrong.
    // The session record inside is only length-checked here (see LoadRun).
    static std::optional<RunRecord> Decode(std::span<const std::uint8_t> bytes, std::string* why = nullptr);
};

// yyyymmdd is a real date from 2000 to 2199.
bool ValidDate(int yyyymmdd);

// The link and file texts of a record.
namespace RunText {
// URL-safe base64 without padding, and back (nothing for any other character,
// or a length no encoding has).
std::string Base64Url(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> FromBase64Url(std::string_view text, std::size_t maxBytes);

// The part of a link after '#': "run=<base64url>" or, for a daily garden,
// "daily=2026-12-25&run=<base64url>". `packed` is the compressed record.
std::string Fragment(std::span<const std::uint8_t> packed, int dailyDate);
// The packed bytes of a fragment (with or without its '#', or a whole link
// holding one); nothing when the text holds no run.
std::optional<std::vector<std::uint8_t>> FromFragment(std::string_view text, std::size_t maxBytes);
// "2026-12-25".
std::string IsoDate(int yyyymmdd);
}  // namespace RunText
