#pragma once
// The player's settings, kept in the preferences store beside the progress,
// one key each: sound, vibration, text size, the stick's length, side and
// base, the music's and the effects' levels (under the sound switch, which
// stays the master), motion and outlines. No state of its own: every read
// goes to the store, every change is written and saved at once. A key never
// written (or holding a value no setting has) reads as the default: sound on,
// vibration on, automatic text size, a short floating stick on the left,
// music at 75 %, effects at 100 %.
//
// Text size: 0 is Standard and 1 Large, as they have always been stored; Auto
// (the default) is the key's absence, or TextAutoValue once chosen, so a
// player who chose Standard keeps it.

#include <array>
#include <string_view>

enum class TextSize { Auto, Standard, Large };

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr std::string_view SoundKey = "mossglade_sound";
    static constexpr std::string_view VibrationKey = "mossglade_vibration";
    static constexpr std::string_view TextKey = "mossglade_text";
    static constexpr std::string_view StickKey = "mossglade_stick";
    static constexpr std::string_view StickSideKey = "mossglade_stick_side";
    static constexpr std::string_view StickBaseKey = "mossglade_stick_base";
    static constexpr int TextAutoValue = 2;
    static constexpr std::string_view MusicKey = "mossglade_music";
    static constexpr std::string_view EffectsKey = "mossglade_effects";

    // The levels the Music and Effects rows step through, in per cent (0 is "Off").
    static constexpr std::array<int, 5> Levels{0, 25, 50, 75, 100};
    static constexpr int DefaultMusicLevel = 75;
    static constexpr int DefaultEffectsLevel = 100;
    static constexpr std::string_view MotionKey = "mossglade_motion";      // 1: Reduced
    static constexpr std::string_view OutlinesKey = "mossglade_outlines";  // 1: On

    // "Text: Large" makes the whole interface this much bigger: the smallest
    // label (21 units) is then over 12 CSS px on an 844 x 390 phone.
    static constexpr float LargeInterface = 1.6f;
    // "Text: Auto" is Large where the smallest label (SmallestText units)
    // would be under AutoLeastPoints points at Standard.
    static constexpr float SmallestText = 21.0f;
    static constexpr float AutoLeastPoints = 12.0f;
    // "Stick: Long": the knob's travel for full speed (Short is the designed 70).
    static constexpr float LongStickTravel = 120.0f;
    // One pulse when the hero is hurt.
    static constexpr int HurtPulseMs = 40;

    static bool SoundOn();
    static bool VibrationOn();
    static TextSize Text();
    // The player chose Large (Auto is not a choice of Large).
    static bool LargeText();
    static bool LongStick();
    // "Stick side: Right": the stick's zone is mirrored for left-handed play.
    static bool StickOnRight();
    // "Stick: Fixed": the base sits at a set place in the zone.
    static bool FixedStick();
    static int MusicLevel();
    static int EffectsLevel();
    // The level after `percent` in Levels, from 100 back to 0.
    static int NextLevel(int percent);
    // The gain of a level: the square of its share, so each step sounds about
    // as much louder as the one before; 100 % is exactly 1 (the cues as made).
    static float LevelGain(int percent);

    static void SetSoundOn(bool on);
    static void SetVibrationOn(bool on);
    static void SetText(TextSize size);
    // Standard or Large, chosen.
    static void SetLargeText(bool large);
    // Auto, Standard, Large, Auto, ...
    static TextSize NextText(TextSize size);
    static void SetLongStick(bool longStick);
    static void SetStickOnRight(bool right);
    static void SetFixedStick(bool fixed);
    static void SetMusicLevel(int percent);
    static void SetEffectsLevel(int percent);

    // "Motion: Reduced": no shake, no flashes, fewer particles. Never chosen,
    // it follows the system's wish (the web page's prefers-reduced-motion,
    // told by the host with SetSystemReducedMotion; Full elsewhere).
    static bool ReducedMotion();
    static void SetReducedMotion(bool reduced);
    static void SetSystemReducedMotion(bool reduced) { systemReducedMotion = reduced; }
    // "Outlines: On": a dark line round the hero, the enemies and the shots.
    static bool OutlinesOn();
    static void SetOutlinesOn(bool on);

private:
    static inline bool systemReducedMotion = false;
};
