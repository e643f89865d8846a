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
bool GameSettings::LargeText() { return Read(TextKey, false); }
bool GameSettings::LongStick() { return Read(StickKey, false); }

void GameSettings::SetSoundOn(bool on) { Write(SoundKey, on); }
void GameSettings::SetVibrationOn(bool on) { Write(VibrationKey, on); }
void GameSettings::SetLargeText(bool large) { Write(TextKey, large); }
void GameSettings::SetLongStick(bool longStick) { Write(StickKey, longStick); }

bool GameSettings::ReducedMotion() { return Read(MotionKey, systemReducedMotion); }
bool GameSettings::OutlinesOn() { return Read(OutlinesKey, false); }
void GameSettings::SetReducedMotion(bool reduced) { Write(MotionKey, reduced); }
void GameSettings::SetOutlinesOn(bool on) { Write(OutlinesKey, on); }
