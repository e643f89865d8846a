// The music: the score's notation, the player (bar-line changes, stingers,
// seamless loops, no clicks at any change), the mixer's music bus (the
// effects' level, the dip under cues, silencing, and the mix without music
// kept bit for bit), the game's director and the Music / Effects settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/GameManager.h"
#include "Scripts/GameScore.h"
#include "Scripts/GameSettings.h"
#include "Scripts/MusicDirector.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "Scripts/SoundCue.h"
#include "Scripts/SoundSynth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/audio/MusicScore.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/audio/WavFile.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Text.h"
#include "tools/sim/ScreenPoints.h"

namespace {

constexpr int Rate = 48000;

std::shared_ptr<const MusicScore> GameMusic() {
    static const std::shared_ptr<const MusicScore> score = GameScore::Make().score;
    return score;
}

std::shared_ptr<const MusicScore> ScoreOf(std::string_view text) {
    MusicScore::ReadResult r = MusicScore::Read(text);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    return std::make_shared<const MusicScore>(std::move(r.score));
}

// Renders `seconds` of `player` in device-sized blocks.
std::vector<float> Render(MusicPlayer& player, double seconds, std::size_t block = 512) {
    std::vector<float> out(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t at = 0; at < out.size(); at += block)
        player.Render(out.data() + at, std::min(block, out.size() - at), Rate);
    return out;
}

float MaxStep(const std::vector<float>& s, std::size_t from = 1, std::size_t to = SIZE_MAX) {
    float worst = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, s.size()); ++i)
        worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
    return worst;
}

float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)));
}

std::size_t Samples(const MusicTheme& t, std::int32_t steps) {
    return static_cast<std::size_t>(std::llround(steps * t.SecondsPerStep() * Rate));
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override { player.SetScore(GameMusic()); }
    MusicPlayer player;
};

// --- The notation -------------------------------------------------------------

TEST(MusicScoreTest, TheGamesScoreReadsCleanlyAndHoldsEveryThemeTheDirectorAsksFor) {
    const GameScore::Read read = GameScore::Make();
    for (const std::string& p : read.problems) ADD_FAILURE() << p;
    const MusicScore& s = *read.score;
    struct Want {
        std::string_view name;
        bool loops;
    };
    for (const Want w : {Want{GameScore::Title, true}, Want{GameScore::Rooms, true}, Want{GameScore::Boss, true},
                         Want{GameScore::Cleared, false}, Want{GameScore::Win, false}, Want{GameScore::Lose, false}}) {
        const int i = s.Find(w.name);
        ASSERT_GE(i, 0) << w.name;
        const MusicTheme& t = s.themes[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.loops, w.loops) << w.name;
        EXPECT_GT(t.length, 0) << w.name;
        EXPECT_EQ(t.length % t.StepsPerBar(), 0) << w.name;
        // Stingers are short: a bar or two of the music they interrupt.
        if (!w.loops) {
            EXPECT_LE(t.length * t.SecondsPerStep(), 6.0) << w.name;
        }
    }
    // The room theme grows: more tracks play in a later room of each half.
    const MusicTheme& rooms = s.themes[static_cast<std::size_t>(s.Find(GameScore::Rooms))];
    auto tracksAt = [&](int level) {
        int n = 0;
        for (const MusicTrack& t : rooms.tracks) n += level >= t.minLevel && level <= t.maxLevel;
        return n;
    };
    EXPECT_LT(tracksAt(1), tracksAt(4));
    EXPECT_LT(tracksAt(6), tracksAt(9));
    EXPECT_LT(tracksAt(4), tracksAt(9));
}

TEST(MusicScoreTest, NoteNamesGiveEqualTemperedPitches) {
    struct Case {
        const char* name;
        float hz;
    };
    for (const Case c : {Case{"A4", 440.0f}, Case{"A3", 220.0f}, Case{"C4", 261.626f}, Case{"C#4", 277.183f},
                         Case{"Db4", 277.183f}, Case{"Bb2", 116.541f}, Case{"G#5", 830.609f}, Case{"C0", 16.352f}})
        EXPECT_NEAR(MusicScore::NoteFrequency(c.name), c.hz, 0.01f) << c.name;
    for (const char* bad : {"", "H4", "C", "C9", "C-1", "c4", "C#", "Cb", "A44x", "x"})
        EXPECT_EQ(MusicScore::NoteFrequency(bad), 0.0f) << bad;
}

TEST(MusicScoreTest, HoldsRestsAccentsAndRepeatsAreReadAsWritten) {
    const auto score = ScoreOf(R"(
instrument a wave=triangle gain=0.5   # a comment
theme t bpm=60 steps=2 beats=2 loop
  a | C4 - . E4! | G4' - - - |
  a levels=2-3 gain=0.5 | x . . . |
)");
    ASSERT_EQ(score->themes.size(), 1u);
    const MusicTheme& t = score->themes[0];
    EXPECT_TRUE(t.loops);
    EXPECT_EQ(t.length, 8);
    ASSERT_EQ(t.tracks.size(), 2u);
    const std::vector<MusicNote>& n = t.tracks[0].notes;
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].step, 0);
    EXPECT_EQ(n[0].length, 2);
    EXPECT_EQ(n[1].step, 3);
    EXPECT_EQ(n[1].length, 1);
    EXPECT_FLOAT_EQ(n[1].velocity, 1.0f);
    EXPECT_EQ(n[2].step, 4);
    EXPECT_EQ(n[2].length, 4);  // held across the bar line
    EXPECT_FLOAT_EQ(n[2].velocity, 0.5f);
    EXPECT_FLOAT_EQ(n[0].velocity, 0.8f);
    const MusicTrack& second = t.tracks[1];
    EXPECT_EQ(second.length, 4);  // repeats twice in the theme
    EXPECT_EQ(second.minLevel, 2);
    EXPECT_EQ(second.maxLevel, 3);
    EXPECT_FLOAT_EQ(second.gain, 0.5f);
    EXPECT_FLOAT_EQ(second.notes[0].frequency, 440.0f);  // x: the instrument's own pitch
}

TEST(MusicScoreTest, EveryMistakeIsOneMessageAndTheRestOfTheScoreStillReads) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"  nobody | C4 . . . |", "no instrument called \"nobody\""},
        {"  a | C4 . .", "ends inside a bar"},
        {"  a | C4 . | . . |", "off the bar line"},
        {"  a | C4 . Q7 . |", "\"Q7\" is not a note"},
        {"  a levels=4-2 | C4 . . . |", "levels must be A-B"},
        {"  a loud | C4 . . . |", "tracks have no \"loud\""},
        {"  a C4 . . .", "start after a \"|\""},
        {"instrument b wave=organ", "no wave called \"organ\""},
        {"instrument c attack=-1", "attack must be a number"},
        {"instrument e gain=.5.5", "gain must be a number"},
        {"instrument f gain=1e-3", "gain must be a number"},
        {"instrument d colour=red", "instruments have no \"colour\""},
        {"instrument a", "a second instrument called \"a\""},
        {"theme v bpm=5", "bpm must be from 20 to 400"},
        {"theme u steps=0", "steps must be a whole number"},
        {"  a | C4 . E4 . | # a comment after the steps, and C#4 is a note", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("instrument a\ntheme t bpm=120 steps=2 beats=2 loop\n  a | C4 . E4 . |\n") +
                                 c.line + "\n";
        const MusicScore::ReadResult r = MusicScore::Read(text);
        if (*c.says == '\0') {
            EXPECT_TRUE(r.problems.empty()) << r.problems[0];
            continue;
        }
        ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[0]);
        EXPECT_NE(r.problems[0].find("line 4: "), std::string::npos) << r.problems[0];
        EXPECT_NE(r.problems[0].find(c.says), std::string::npos) << r.problems[0];
        // The good theme before the mistake is still there, whole.
        const int t = r.score.Find("t");
        ASSERT_GE(t, 0);
        EXPECT_EQ(r.score.themes[static_cast<std::size_t>(t)].length, 4);
    }
    // A track whose length does not divide the theme's is left out, with a message.
    const MusicScore::ReadResult r = MusicScore::Read("instrument a\ntheme t steps=1 beats=2\n  a | C4 . | . . | . . |\n  a | C4 . | . . |\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("does not divide"), std::string::npos);
    EXPECT_EQ(r.score.themes[0].tracks.size(), 1u);
    // Nothing usable at all: an empty score, and the player stays silent with it.
    const MusicScore::ReadResult junk = MusicScore::Read("\x01\x02 ||| theme\n- - -\ninstrument\n");
    EXPECT_TRUE(junk.score.themes.empty());
    EXPECT_FALSE(junk.problems.empty());
    MusicPlayer player;
    player.SetScore(std::make_shared<const MusicScore>(junk.score));
    player.Play("anything");
    std::vector<float> out(1000, 1.0f);
    EXPECT_FALSE(player.Render(out.data(), out.size(), Rate));
    EXPECT_EQ(Peak(out), 0.0f);
}

// --- The player ---------------------------------------------------------------

TEST_F(MusicTest, ANewThemeWaitsForTheBarLineAndStartsAtOnceFromSilence) {
    const MusicScore& s = *GameMusic();
    const MusicTheme& title = s.themes[static_cast<std::size_t>(s.Find(GameScore::Title))];
    player.Play(GameScore::Title);
    std::vector<float> first(64);
    player.Render(first.data(), first.size(), Rate);
    EXPECT_EQ(player.PlayingTheme(), s.Find(GameScore::Title));  // from silence: at once
    EXPECT_GT(player.SoundingVoices(), 0);
    // Asked for the rooms a third of the way into the first bar: the title
    // plays on to the bar line, to the sample, and the rooms start there.
    const std::size_t bar = Samples(title, title.StepsPerBar());
    std::vector<float> buf(bar / 3 - first.size());
    player.Render(buf.data(), buf.size(), Rate);
    player.Play(GameScore::Rooms, 1);
    std::size_t at = bar / 3;
    std::size_t changedAt = 0;
    std::vector<float> one(1);
    while (at < 2 * bar && changedAt == 0) {
        player.Render(one.data(), 1, Rate);
        ++at;
        if (player.PlayingTheme() == s.Find(GameScore::Rooms)) changedAt = at - 1;
    }
    EXPECT_EQ(changedAt, bar);
}

TEST_F(MusicTest, LoopsAreSeamlessEveryPassIsTheSameSamples) {
    const MusicScore& s = *GameMusic();
    for (std::string_view name : {GameScore::Title, GameScore::Rooms, GameScore::Boss}) {
        SCOPED_TRACE(name);
        for (int level : {1, 4, 6, 9, 2}) {
            if (name != GameScore::Rooms && level > 2) continue;
            SCOPED_TRACE(level);
            MusicPlayer p;
            p.SetScore(GameMusic());
            p.Play(name, level);
            const MusicTheme& t = s.themes[static_cast<std::size_t>(s.Find(name))];
            const std::size_t loop = Samples(t, t.length);
            std::vector<float> out(3 * loop);
            for (std::size_t at = 0; at < out.size(); at += 480) p.Render(out.data() + at, std::min<std::size_t>(480, out.size() - at), Rate);
            // Pass 2 and pass 3 carry the same tails over their seams: the same
            // samples (to float rounding: voices may sum in another order).
            float differ = 0.0f;
            for (std::size_t i = 0; i < loop; ++i) differ = std::max(differ, std::fabs(out[loop + i] - out[2 * loop + i]));
            EXPECT_LT(differ, 1e-5f);
            // And the seam is no rougher than the music anywhere else.
            const float inside = MaxStep(out, loop + 64, 2 * loop - 64);
            EXPECT_LE(MaxStep(out, 2 * loop - 64, 2 * loop + 64), inside);
            EXPECT_EQ(p.DroppedNotes(), 0);
        }
    }
}

// Every change the game makes, one after another, never steps the output more
// than the instruments themselves do in steady play.
TEST_F(MusicTest, NoChangeOfThemeStingerPauseOrLevelClicks) {
    float steady = 0.0f;
    for (std::string_view name : {GameScore::Title, GameScore::Rooms, GameScore::Boss}) {
        for (int level : {1, 4, 6, 9}) {
            MusicPlayer p;
            p.SetScore(GameMusic());
            p.Play(name, level);
            steady = std::max(steady, MaxStep(Render(p, 12.0)));
        }
    }
    for (std::string_view name : {GameScore::Cleared, GameScore::Win, GameScore::Lose}) {
        MusicPlayer p;
        p.SetScore(GameMusic());
        p.Sting(name);
        steady = std::max(steady, MaxStep(Render(p, 5.0)));
    }
    ASSERT_GT(steady, 0.0f);

    std::vector<float> all;
    auto play = [&](double seconds) {
        const std::vector<float> part = Render(player, seconds, 441);  // blocks that never line up with a step
        all.insert(all.end(), part.begin(), part.end());
    };
    player.Play(GameScore::Title);
    play(3.3);
    player.Play(GameScore::Rooms, 1);
    play(4.1);
    player.Play(GameScore::Rooms, 4);
    play(2.7);
    player.SetHeld(true);
    play(1.1);
    player.SetLevel(0.25f);
    play(0.9);
    player.SetHeld(false);
    player.SetLevel(1.0f);
    play(1.3);
    player.Sting(GameScore::Cleared);
    player.SetQuiet(true);
    play(2.9);
    player.Play(GameScore::Rooms, 6);
    player.SetQuiet(false);
    play(4.4);
    player.SetLevel(0.0f);
    play(1.2);
    player.SetLevel(1.0f);
    play(2.2);
    player.Play(GameScore::Boss, 1);
    play(3.9);
    player.Sting(GameScore::Win);
    player.Play("");
    play(5.0);
    player.Play(GameScore::Rooms, 9);
    play(2.0);
    player.Sting(GameScore::Lose);
    player.Play("");
    play(7.5);
    EXPECT_LE(MaxStep(all), steady);
    EXPECT_EQ(player.DroppedNotes(), 0);
    // It ends in silence after the loss, reached by a fade, not a cut.
    EXPECT_EQ(player.PlayingTheme(), -1);
    EXPECT_EQ(player.SoundingVoices(), 0);
    EXPECT_LT(std::fabs(all.back()), 1e-6f);
}

TEST_F(MusicTest, AStingerStartsAtOnceAndTheThemeComesBackOnABarLine) {
    const MusicScore& s = *GameMusic();
    const MusicTheme& rooms = s.themes[static_cast<std::size_t>(s.Find(GameScore::Rooms))];
    const MusicTheme& cleared = s.themes[static_cast<std::size_t>(s.Find(GameScore::Cleared))];
    player.Play(GameScore::Rooms, 3);
    Render(player, 1.0);
    player.Sting(GameScore::Cleared);
    std::vector<float> one(64);
    player.Render(one.data(), one.size(), Rate);
    EXPECT_EQ(player.PlayingStinger(), s.Find(GameScore::Cleared));
    // The stinger rings to its end; the rooms' clock kept time under it.
    const double stingerSeconds = cleared.length * cleared.SecondsPerStep();
    Render(player, stingerSeconds + 0.01);
    EXPECT_EQ(player.PlayingStinger(), -1);
    EXPECT_EQ(player.PlayingTheme(), s.Find(GameScore::Rooms));
    // The room theme started 1 s before the stinger; its next bar line after
    // the stinger's end is where its notes come back.
    const double bar = rooms.StepsPerBar() * rooms.SecondsPerStep();
    const double back = std::ceil((1.0 + stingerSeconds) / bar) * bar;
    MusicPlayer quietCopy;  // what plays once the stinger's tails have gone
    std::vector<float> tail = Render(player, back - (1.0 + stingerSeconds + 0.01) - 0.02);
    const double before = Rms(tail, tail.size() - 480, tail.size());
    std::vector<float> after = Render(player, 0.3);
    EXPECT_GT(Rms(after, 0, after.size()), 4.0 * before + 1e-4);
}

TEST_F(MusicTest, AtLevelZeroNothingIsMadeAndTheMusicComesBackInStep) {
    player.Play(GameScore::Rooms, 2);
    Render(player, 0.5);
    player.SetLevel(0.0f);
    std::vector<float> fade = Render(player, 0.5);
    EXPECT_GT(Peak(fade), 0.0f);  // the fade itself
    std::vector<float> out(4800, 1.0f);
    EXPECT_FALSE(player.Render(out.data(), out.size(), Rate));
    EXPECT_EQ(Peak(out), 0.0f);
    EXPECT_EQ(player.SoundingVoices(), 0);
    // The theme's clock ran on: a second player that never stopped is at the same step.
    MusicPlayer steady;
    steady.SetScore(GameMusic());
    steady.Play(GameScore::Rooms, 2);
    Render(steady, 0.5 + 0.5 + 0.1);
    player.SetLevel(1.0f);
    steady.SetLevel(1.0f);
    Render(player, 3.0);
    Render(steady, 3.0);
    EXPECT_EQ(player.PlayingTheme(), steady.PlayingTheme());
    std::vector<float> a = Render(player, 0.5), b = Render(steady, 0.5);
    EXPECT_NEAR(Rms(a, 0, a.size()), Rms(b, 0, b.size()), 0.1 * Rms(b, 0, b.size()));
}

TEST_F(MusicTest, QuietAndHeldTakeTheMusicDownByTheirShares) {
    player.Play(GameScore::Rooms, 4);
    Render(player, 8.0);
    const MusicScore& s = *GameMusic();
    const MusicTheme& rooms = s.themes[static_cast<std::size_t>(s.Find(GameScore::Rooms))];
    const double loop = rooms.length * rooms.SecondsPerStep();
    // A whole loop at each gain, lined up so the notes are the same.
    auto loopRms = [&] {
        std::vector<float> v = Render(player, loop);
        return Rms(v, 0, v.size());
    };
    Render(player, 2 * loop - std::fmod(8.0, loop));
    const double full = loopRms();
    player.SetQuiet(true);
    Render(player, loop - 0.0);
    const double quiet = loopRms();
    player.SetHeld(true);
    Render(player, loop);
    const double both = loopRms();
    EXPECT_NEAR(quiet / full, MusicPlayer::QuietGain, 0.02);
    EXPECT_NEAR(both / full, MusicPlayer::QuietGain * MusicPlayer::HeldGain, 0.02);
}

// --- The mixer's music bus ----------------------------------------------------

std::vector<std::shared_ptr<const AudioClip>> GameClips() {
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (const SoundCueInfo& c : SoundCues)
        clips.push_back(WavFile::Read(WavFile::Encode(SoundSynth::Clip(c.cue)), std::string(c.name)).clip);
    return clips;
}

// A fixed pile of the seven cues, at many volumes and pitches, with bursts of
// forty at once, as FNV-1a of the float output (stereo, 400 blocks).
std::uint64_t CueMixHash(Mixer& mixer) {
    const auto clips = GameClips();
    std::uint64_t h = 1469598103934665603ull;
    std::vector<float> buf(1024);
    for (int block = 0; block < 400; ++block) {
        if (block % 3 == 0)
            mixer.Play(clips[static_cast<std::size_t>(block % 7)], 0.5f + 0.1f * static_cast<float>(block % 6),
                       0.92f + 0.01f * static_cast<float>(block % 17));
        if (block % 50 == 7)
            for (int k = 0; k < 40; ++k) mixer.Play(clips[static_cast<std::size_t>(k % 7)], 1.0f, 1.0f);
        mixer.Mix(buf, 2);
        for (float f : buf) {
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int b = 0; b < 4; ++b) {
                h ^= (u >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

// The figures the mixer gave for this pile before it had music: with the
// music off and the effects at 100 % they are the same, bit for bit.
TEST(MixerMusicTest, WithTheMusicOffTheCuesMixExactlyAsTheyDidWithoutMusic) {
    struct Case {
        int rate;
        std::uint64_t hash;
    };
    for (const Case c : {Case{44100, 0xd4b004c6f6c0ca7bull}, Case{48000, 0x826e7ca91845ffcbull}}) {
        SCOPED_TRACE(c.rate);
        Mixer plain(c.rate);
        EXPECT_EQ(CueMixHash(plain), c.hash);
        auto music = std::make_shared<MusicPlayer>();
        music->SetScore(GameMusic());
        music->Play(GameScore::Rooms, 9);
        music->SetLevel(0.0f);
        Mixer withMusicOff(c.rate, Mixer::DefaultMaxVoices, music);
        EXPECT_EQ(CueMixHash(withMusicOff), c.hash);
        // ...and the music really was there to be heard.
        music->SetLevel(1.0f);
        Mixer withMusic(c.rate, Mixer::DefaultMaxVoices, music);
        EXPECT_NE(CueMixHash(withMusic), c.hash);
    }
}

std::shared_ptr<const AudioClip> Constant(float value, std::size_t frames) {
    return std::make_shared<const AudioClip>("dc", Rate, std::vector<float>(frames, value));
}

TEST(MixerMusicTest, TheEffectsLevelIsReachedByARampNeverAStep) {
    Mixer mixer(Rate);
    mixer.Play(Constant(0.5f, Rate), 1.0f, 1.0f);
    std::vector<float> before(256);
    mixer.Mix(before);
    EXPECT_EQ(before.back(), 0.5f);
    mixer.SetEffectsGain(GameSettings::LevelGain(50));
    EXPECT_FLOAT_EQ(mixer.EffectsGain(), 0.25f);
    std::vector<float> after(9600);
    mixer.Mix(after);
    std::vector<float> joined(before);
    joined.insert(joined.end(), after.begin(), after.end());
    EXPECT_LT(MaxStep(joined), 0.5f * 0.75f / 100.0f);  // a hundredth of the change per sample at most
    EXPECT_EQ(after.back(), 0.125f);  // arrived exactly
    for (float bad : {-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        mixer.SetEffectsGain(bad);
        EXPECT_GE(mixer.EffectsGain(), 0.0f);
        EXPECT_LE(mixer.EffectsGain(), 1.0f);
    }
}

// A score of one held note, for measuring the music's own level.
std::shared_ptr<MusicPlayer> Drone() {
    auto p = std::make_shared<MusicPlayer>();
    p->SetScore(ScoreOf("instrument o wave=sine attack=0.01 sustain=1 decay=1 gain=0.3\ntheme d bpm=60 steps=1 beats=4 loop\n  o | A3 - - - |\n"));
    p->Play("d");
    return p;
}

TEST(MixerMusicTest, TheMusicDipsUnderACueAndComesBackAfterIt) {
    auto music = Drone();
    Mixer mixer(Rate, Mixer::DefaultMaxVoices, music);
    std::vector<float> warm(Rate / 2);
    mixer.Mix(warm);
    const double alone = Rms(warm, warm.size() / 2, warm.size());
    // A loud cue of 0.1 s: the sum minus the cue is what is left of the music.
    mixer.Play(Constant(0.4f, Rate / 10), 1.0f, 1.0f);
    std::vector<float> under(Rate / 10);
    mixer.Mix(under);
    for (float& v : under) v -= 0.4f;
    const double ducked = Rms(under, under.size() / 2, under.size());
    EXPECT_NEAR(ducked / alone, 1.0 - Mixer::DuckDepth, 0.05);
    std::vector<float> later(Rate);
    mixer.Mix(later);
    EXPECT_NEAR(Rms(later, later.size() - 4800, later.size()) / alone, 1.0, 0.03);
    // The dip and its return are smooth.
    std::vector<float> joined(warm);
    joined.insert(joined.end(), later.begin(), later.end());
    EXPECT_LT(MaxStep(later), 0.02f);
}

TEST(MixerMusicTest, SilencedFadesOutHoldsStillAndFadesBackWhereItStopped) {
    auto music = Drone();
    Mixer mixer(Rate, Mixer::DefaultMaxVoices, music);
    mixer.Play(Constant(0.2f, Rate), 1.0f, 1.0f);
    std::vector<float> a(Rate / 4);
    mixer.Mix(a);
    mixer.SetSilenced(true);
    std::vector<float> fade(Rate / 10);
    mixer.Mix(fade);
    EXPECT_TRUE(mixer.Faded());
    EXPECT_EQ(fade.back(), 0.0f);
    std::vector<float> joined(a);
    joined.insert(joined.end(), fade.begin(), fade.end());
    EXPECT_LT(MaxStep(joined), 0.02f);
    // Held: seconds pass, nothing sounds and nothing moves on.
    std::vector<float> away(Rate * 2, 1.0f);
    mixer.Mix(away);
    EXPECT_EQ(Peak(away), 0.0f);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1);
    mixer.SetSilenced(false);
    EXPECT_FALSE(mixer.Faded());
    std::vector<float> back(Rate / 2);
    mixer.Mix(back);
    EXPECT_LT(MaxStep(back), 0.02f);
    EXPECT_GT(Peak(back), 0.3f);  // the cue is still playing: it stood still while away
}

// Every theme at 100 % under 32 voices: over the benchmark's voices it is
// never bent by the limiter, and over 32 of the game's loudest cues it adds
// next to nothing to what the limiter already bends.
TEST(MixerMusicTest, EveryThemeAtFullLevelUnder32CuesStaysClearOfClipping) {
    const auto clips = GameClips();
    for (std::string_view name : {GameScore::Title, GameScore::Rooms, GameScore::Boss}) {
        SCOPED_TRACE(name);
        auto music = std::make_shared<MusicPlayer>();
        music->SetScore(GameMusic());
        music->Play(name, name == GameScore::Rooms ? 9 : 2);
        Mixer with(Rate, Mixer::DefaultMaxVoices, music);
        Mixer without(Rate);
        std::vector<float> w(512), wo(512);
        std::size_t bentWith = 0, bentWithout = 0, total = 0;
        float peak = 0.0f, musicPeak = 0.0f;
        float peakWithout = 0.0f;
        for (int block = 0; block < 1000; ++block) {
            // 32 cues sounding all the time, a new one as soon as one ends.
            for (Mixer* m : {&with, &without}) {
                for (int k = m->ActiveVoiceCount(); k < 32; ++k)
                    m->Play(clips[static_cast<std::size_t>((block + k) % 7)], 1.0f, 0.92f + 0.005f * static_cast<float>(k));
            }
            with.Mix(w);
            without.Mix(wo);
            for (std::size_t i = 0; i < w.size(); ++i) {
                peak = std::max(peak, std::fabs(w[i]));
                peakWithout = std::max(peakWithout, std::fabs(wo[i]));
                musicPeak = std::max(musicPeak, std::fabs(w[i] - wo[i]));
                bentWith += std::fabs(w[i]) > Mixer::LimitKnee;
                bentWithout += std::fabs(wo[i]) > Mixer::LimitKnee;
                ++total;
            }
        }
        std::printf("%s: peak %.4f (cues alone %.4f), music adds up to %.4f, past the knee %.3f %% (cues alone %.3f %%)\n",
                    std::string(name).c_str(), peak, peakWithout, musicPeak, 100.0 * bentWith / total,
                    100.0 * bentWithout / total);
        // 32 of the game's loudest cues at once saturate the limiter by
        // themselves; the music adds next to nothing to that.
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(musicPeak, 0.05f);
        EXPECT_LE(bentWith, bentWithout + total / 200);

        // 32 voices as the mixer's benchmark keeps them (a quiet tone each,
        // summing to about half of full scale): with the music on top the
        // mix is never even bent by the limiter.
        auto again = std::make_shared<MusicPlayer>();
        again->SetScore(GameMusic());
        again->Play(name, name == GameScore::Rooms ? 9 : 2);
        Mixer bench(Rate, Mixer::DefaultMaxVoices, again);
        std::vector<float> tone(static_cast<std::size_t>(Rate) * 30);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.02f * std::sin(0.05f * static_cast<float>(i));
        const auto toneClip = std::make_shared<const AudioClip>("tone", Rate, std::move(tone));
        for (int v = 0; v < 32; ++v) bench.Play(toneClip, 0.8f, 0.92f + 0.005f * static_cast<float>(v));
        float benchPeak = 0.0f;
        for (int block = 0; block < 1500; ++block) {
            bench.Mix(w);
            benchPeak = std::max(benchPeak, Peak(w));
        }
        std::printf("%s over the benchmark's 32 voices: peak %.4f\n", std::string(name).c_str(), benchPeak);
        EXPECT_LT(benchPeak, Mixer::LimitKnee);
    }
}

// --- The game's director and settings -----------------------------------------

TEST(MusicDirectorTest, EachStateAndRoomAsksForItsTheme) {
    struct Case {
        GameState state;
        int room;
        std::string_view theme;
        int level;
    };
    const Case cases[] = {
        {GameState::Menu, 0, GameScore::Title, 1},    {GameState::Playing, 1, GameScore::Rooms, 1},
        {GameState::Playing, 4, GameScore::Rooms, 4}, {GameState::Playing, 5, GameScore::Boss, 1},
        {GameState::Draft, 5, GameScore::Boss, 1},    {GameState::Playing, 6, GameScore::Rooms, 6},
        {GameState::Draft, 9, GameScore::Rooms, 9},   {GameState::Playing, 10, GameScore::Boss, 2},
        {GameState::Win, 10, "", 1},                  {GameState::GameOver, 3, "", 1},
        {GameState::Playing, 0, GameScore::Rooms, 1},
    };
    for (const Case& c : cases) {
        const MusicDirector::Choice got = MusicDirector::ChoiceFor(c.state, c.room);
        EXPECT_EQ(got.theme, c.theme) << ToString(c.state) << " " << c.room;
        EXPECT_EQ(got.level, c.level) << ToString(c.state) << " " << c.room;
    }
}

class GameMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameStatics();
        Preferences::SetCurrent(&store);
        AudioOutput::SetCurrent(output);
        session = std::make_unique<GameSession>(SoundClips{}, FontLibrary::BuiltIn(), 1);
    }
    void TearDown() override {
        session.reset();
        AudioOutput::SetCurrent(nullptr);
        AudioOutput::SetEffectsLevel(1.0f);
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }
    // One frame of the game, and the sound it makes meanwhile.
    void Frame(InputSnapshot in = {}) {
        in.screenWidth = 1280;
        in.screenHeight = 720;
        session->StepExactly(1.0f / 60.0f, in);
        std::vector<float> sound(Rate / 60);
        output->Render(sound, Rate);
        heard.insert(heard.end(), sound.begin(), sound.end());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool Press(const std::string& label) {
        // A screen that has just come up takes no press: wait for it, as a player does.
        std::optional<Vec2> at = screens::FindButtonCenter(session->GetScene(), label);
        for (int i = 0; i < 30 && !at; ++i) {
            Frame();
            at = screens::FindButtonCenter(session->GetScene(), label);
        }
        if (!at) return false;
        InputSnapshot down;
        down.mousePresent = true;
        down.mousePosition = *at;
        down.mouseDown = down.mouseHeld = true;
        Frame(down);
        InputSnapshot up = down;
        up.mouseDown = up.mouseHeld = false;
        up.mouseUp = true;
        Frame(up);
        return true;
    }
    GameManager& Gm() { return *session->Game().gameManager.Get(); }

    MemoryPreferences store;
    std::shared_ptr<RecordingAudioOutput> output = std::make_shared<RecordingAudioOutput>();
    std::unique_ptr<GameSession> session;
    std::vector<float> heard;
};

TEST_F(GameMusicTest, TheRunIsScoredFromTitleToRoomToDraftToPause) {
    MusicPlayer& music = AudioOutput::Music();
    Frame();
    EXPECT_FALSE(music.HasScore());  // nothing is read for the first frame
    Frames(2);
    ASSERT_TRUE(music.HasScore());
    EXPECT_EQ(music.AskedTheme(), GameScore::Title);
    Frames(60);
    EXPECT_GT(Rms(heard, heard.size() - Rate / 2, heard.size()), 0.01);  // the title theme is heard
    EXPECT_EQ(output->TotalPlays(), 0u);  // and it is no cue
    ASSERT_TRUE(Press("PLAY"));
    EXPECT_EQ(music.AskedTheme(), GameScore::Rooms);
    EXPECT_EQ(music.AskedLevel(), 1);
    Frames(200);
    EXPECT_EQ(AudioOutput::Music().PlayingTheme(), GameMusic()->Find(GameScore::Rooms));
    // Paused: the music drops back; resumed: it comes back.
    InputSnapshot none;
    session->Pause(PauseReason::Asked, none);
    Frames(30);
    const double held = Rms(heard, heard.size() - Rate / 4, heard.size());
    session->Resume(PauseReason::Asked);
    Gm().Resume();
    Frames(60);
    const double playing = Rms(heard, heard.size() - Rate / 2, heard.size());
    EXPECT_LT(held, 0.6 * playing);
    // A cleared room: the stinger, and a quieter draft.
    RoomManager& rooms = *session->Game().roomManager.Get();
    (void)rooms;
    Gm().OnRoomCleared();
    Frame();
    EXPECT_EQ(Gm().State(), GameState::Draft);
    EXPECT_EQ(AudioOutput::Music().PlayingStinger(), GameMusic()->Find(GameScore::Cleared));
    // No click anywhere in what the player heard.
    EXPECT_LT(MaxStep(heard), 0.1f);
}

TEST_F(GameMusicTest, MusicAndEffectsRowsCycleSaveOnlyWhenPressedAndApply) {
    Frames(3);
    ASSERT_TRUE(Press("Settings"));
    EXPECT_TRUE(session->Game().settings->IsShown());
    EXPECT_EQ(session->Game().settings->MusicLabel()->text, "Music: 75 %");
    EXPECT_EQ(session->Game().settings->EffectsLabel()->text, "Effects: 100 %");
    // Defaults are never written: opening the screen stored nothing.
    EXPECT_FALSE(store.HasKey(GameSettings::MusicKey));
    EXPECT_FALSE(store.HasKey(GameSettings::EffectsKey));
    EXPECT_FLOAT_EQ(AudioOutput::Music().Level(), GameSettings::LevelGain(75));
    EXPECT_FLOAT_EQ(AudioOutput::EffectsLevel(), 1.0f);
    for (const char* next : {"Music: 100 %", "Music: Off", "Music: 25 %", "Music: 50 %", "Music: 75 %"}) {
        const std::string now = session->Game().settings->MusicLabel()->text;
        ASSERT_TRUE(Press(now));
        EXPECT_EQ(session->Game().settings->MusicLabel()->text, next);
    }
    EXPECT_EQ(store.GetInt(GameSettings::MusicKey, -1), 75);
    ASSERT_TRUE(Press("Effects: 100 %"));
    EXPECT_EQ(session->Game().settings->EffectsLabel()->text, "Effects: Off");
    EXPECT_EQ(store.GetInt(GameSettings::EffectsKey, -1), 0);
    EXPECT_FLOAT_EQ(AudioOutput::EffectsLevel(), 0.0f);
    EXPECT_FLOAT_EQ(AudioOutput::Current().EffectsGain(), 0.0f);
    // Sound stays the master switch, with its own key and meaning.
    ASSERT_TRUE(Press("Sound: On"));
    EXPECT_EQ(store.GetInt(GameSettings::SoundKey, -1), 0);
    EXPECT_FLOAT_EQ(AudioOutput::MasterGain(), 0.0f);
    EXPECT_FLOAT_EQ(AudioOutput::Music().Level(), GameSettings::LevelGain(75));
}

TEST(GameSettingsTest, LevelsReadSafelyAndStepRound) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    struct Case {
        int stored;
        int music;
    };
    for (const Case c : {Case{0, 0}, Case{25, 25}, Case{100, 100}, Case{33, 75}, Case{-5, 75}, Case{1000, 75}}) {
        store.SetInt(GameSettings::MusicKey, c.stored);
        store.SetInt(GameSettings::EffectsKey, c.stored);
        EXPECT_EQ(GameSettings::MusicLevel(), c.music) << c.stored;
        EXPECT_EQ(GameSettings::EffectsLevel(), c.music == 75 ? 100 : c.music) << c.stored;
    }
    EXPECT_EQ(GameSettings::NextLevel(100), 0);
    EXPECT_EQ(GameSettings::NextLevel(0), 25);
    EXPECT_EQ(GameSettings::NextLevel(42), 0);
    EXPECT_EQ(GameSettings::LevelGain(100), 1.0f);
    EXPECT_EQ(GameSettings::LevelGain(0), 0.0f);
    EXPECT_FLOAT_EQ(GameSettings::LevelGain(50), 0.25f);
    GameSettings::SetMusicLevel(33);  // not a level: the default is stored instead
    EXPECT_EQ(store.GetInt(GameSettings::MusicKey, -1), 75);
    EXPECT_EQ(SettingsMenu::LevelText("Music", 0), "Music: Off");
    EXPECT_EQ(SettingsMenu::LevelText("Effects", 25), "Effects: 25 %");
    Preferences::SetCurrent(nullptr);
}

}  // namespace
