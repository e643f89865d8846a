#include "Scripts/GameSettings.h"

#include "platform/core/Preferences.h"

namespace {

// Stored as 1 (on, large, long) or 0 (off, standard, short); anything else is
// the default.
bool Read(std::string_view key, bool fallback) {
    const int v = Preferences::Current().GetInt(key, fallback ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : fallback;
}

void Write(std::string_view key, bool value) {
    PreferencesStore& store = Preferences::Current();
    store.SetInt(key, value ? 1 : 0);
    store.Save();
}

}  // namespace

bool GameSettings::SoundOn() { return Read(SoundKey, true); }
bool GameSettings::VibrationOn() { return Read(VibrationKey, true); }
TextSize GameSettings::Text() {
    const int v = Preferences::Current().GetInt(TextKey, -1);
    return v == 0 ? TextSize::Standard : (v == 1 ? TextSize::Large : TextSize::Auto);
}
bool GameSettings::LargeText() { return Text() == TextSize::Large; }
bool GameSettings::LongStick() { return Read(StickKey, false); }
bool GameSettings::StickOnRight() { return Read(StickSideKey, false); }
bool GameSettings::FixedStick() { return Read(StickBaseKey, false); }

void GameSettings::SetSoundOn(bool on) { Write(SoundKey, on); }
void GameSettings::SetVibrationOn(bool on) { Write(VibrationKey, on); }
void GameSettings::SetLargeText(bool large) { Write(TextKey, large); }
void GameSettings::SetText(TextSize size) {
    if (size != TextSize::Auto) {
        Write(TextKey, size == TextSize::Large);
        return;
    }
    // Written rather than deleted, so the choice merges with another copy's
    // store as every other setting does.
    PreferencesStore& store = Preferences::Current();
    store.SetInt(TextKey, TextAutoValue);
    store.Save();
}
TextSize GameSettings::NextText(TextSize size) {
    switch (size) {
        case TextSize::Auto: return TextSize::Standard;
        case TextSize::Standard: return TextSize::Large;
        case TextSize::Large: return TextSize::Auto;
    }
    return TextSize::Auto;
}
void GameSettings::SetLongStick(bool longStick) { Write(StickKey, longStick); }
void GameSettings::SetStickOnRight(bool right) { Write(StickSideKey, right); }
void GameSettings::SetFixedStick(bool fixed) { Write(StickBaseKey, fixed); }
