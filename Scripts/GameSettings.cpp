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

// One of Levels, else the fallback.
int LevelOr(int percent, int fallback) {
    for (int level : GameSettings::Levels)
        if (percent == level) return percent;
    return fallback;
}

// A level is one of Levels; anything else is the default.
int ReadLevel(std::string_view key, int fallback) {
    return LevelOr(Preferences::Current().GetInt(key, fallback), fallback);
}

void WriteLevel(std::string_view key, int percent) {
    PreferencesStore& store = Preferences::Current();
    store.SetInt(key, percent);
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

int GameSettings::MusicLevel() { return ReadLevel(MusicKey, DefaultMusicLevel); }
int GameSettings::EffectsLevel() { return ReadLevel(EffectsKey, DefaultEffectsLevel); }

int GameSettings::NextLevel(int percent) {
    for (std::size_t i = 0; i + 1 < Levels.size(); ++i)
        if (Levels[i] == percent) return Levels[i + 1];
    return Levels.front();
}

float GameSettings::LevelGain(int percent) {
    if (percent <= 0) return 0.0f;
    if (percent >= 100) return 1.0f;
    const float share = static_cast<float>(percent) / 100.0f;
    return share * share;
}

void GameSettings::SetMusicLevel(int percent) { WriteLevel(MusicKey, LevelOr(percent, DefaultMusicLevel)); }
void GameSettings::SetEffectsLevel(int percent) { WriteLevel(EffectsKey, LevelOr(percent, DefaultEffectsLevel)); }
bool GameSettings::ReducedMotion() { return Read(MotionKey, systemReducedMotion); }
bool GameSettings::OutlinesOn() { return Read(OutlinesKey, false); }
void GameSettings::SetReducedMotion(bool reduced) { Write(MotionKey, reduced); }
void GameSettings::SetOutlinesOn(bool on) { Write(OutlinesKey, on); }
