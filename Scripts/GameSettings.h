#pragma once
// The player's settings, kept in the preferences store beside the progress,
// one key each: sound, vibration, text size and stick length. No state of its
// own: every read goes to the store, every change is written and saved at
// once. A key never written (or holding a value no setting has) reads as the
// default: sound on, vibration on, standard text, short stick.

#include <string_view>

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr std::string_view SoundKey = "mossglade_sound";
    static constexpr std::string_view VibrationKey = "mossglade_vibration";
    static constexpr std::string_view TextKey = "mossglade_text";
    static constexpr std::string_view StickKey = "mossglade_stick";
    static constexpr std::string_view MotionKey = "mossglade_motion";      // 1: Reduced
    static constexpr std::string_view OutlinesKey = "mossglade_outlines";  // 1: On

    // "Text: Large" makes the whole interface this much bigger: the smallest
    // label (21 units) is then over 12 CSS px on an 844 x 390 phone.
    static constexpr float LargeInterface = 1.6f;
    // "Stick: Long": the knob's travel for full speed (Short is the designed 70).
    static constexpr float LongStickTravel = 120.0f;
    // One pulse when the hero is hurt.
    static constexpr int HurtPulseMs = 40;

    static bool SoundOn();
    static bool VibrationOn();
    static bool LargeText();
    static bool LongStick();

    static void SetSoundOn(bool on);
    static void SetVibrationOn(bool on);
    static void SetLargeText(bool large);
    static void SetLongStick(bool longStick);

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
