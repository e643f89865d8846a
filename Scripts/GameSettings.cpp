/*
 * Translates between the integers in the preferences store and the settings the game asks for.
 * Reads go through helpers that swap a value no setting has for the default, so callers need no
 * checks of their own; writes set one key and save the store straight away. Text size is the
 * exception, with three states in one key, so it is decoded separately.
 */
#include "Scripts/GameSettings.h"

#include "platform/core/Preferences.h"

namespace {

// Stored as 1 (on, large, long) or 0 (off, standard, short); anything else is
// the default.
bool Read(std::string_view key, bool fallback) {
    const int v = Preferences::Current().GetInt(key, fallback ? 1 : 0);
    // A stored 7 with fallback true gives true, just as a missing key does.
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
    // No rounding to the nearest level: 60 gives the fallback, not 50 or 75.
    return fallback;
}

// A level is one of Levels; anything else is the default.
int ReadLevel(std::string_view key, int fallback) {
    // The fallback serves twice: for a missing key and for a stored number outside Levels.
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
TextSize GameSettings::Text() {
    // -1 is neither 0 nor 1, so a missing key ends up as Auto, like TextAutoValue.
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
        // Gives 1 for Large and 0 for Standard, the encoding Text() reads back.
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
    // Reached only by a value outside the enum.
    return TextSize::Auto;
}
void GameSettings::SetLongStick(bool longStick) { Write(StickKey, longStick); }
void GameSettings::SetStickOnRight(bool right) { Write(StickSideKey, right); }
void GameSettings::SetFixedStick(bool fixed) { Write(StickBaseKey, fixed); }

int GameSettings::MusicLevel() { return ReadLevel(MusicKey, DefaultMusicLevel); }
int GameSettings::EffectsLevel() { return ReadLevel(EffectsKey, DefaultEffectsLevel); }

int GameSettings::NextLevel(int percent) {
    // Stops one short of the end so that i + 1 stays in range; 100, or a number not in Levels,
    // falls through to the first level, 0.
    for (std::size_t i = 0; i + 1 < Levels.size(); ++i)
        if (Levels[i] == percent) return Levels[i + 1];
    return Levels.front();
}

float GameSettings::LevelGain(int percent) {
    if (percent <= 0) return 0.0f;
    if (percent >= 100) return 1.0f;
    const float share = static_cast<float>(percent) / 100.0f;
    // 50 % gives 0.5 x 0.5 = 0.25, and 75 % gives 0.5625.
    return share * share;
}

// Checked before storing as well: 60 would be saved as the default, 75.
void GameSettings::SetMusicLevel(int percent) { WriteLevel(MusicKey, LevelOr(percent, DefaultMusicLevel)); }
void GameSettings::SetEffectsLevel(int percent) { WriteLevel(EffectsKey, LevelOr(percent, DefaultEffectsLevel)); }
// The system's wish is only the fallback, so it stops counting once the player's choice, 0 or 1,
// is stored.
bool GameSettings::ReducedMotion() { return Read(MotionKey, systemReducedMotion); }
bool GameSettings::OutlinesOn() { return Read(OutlinesKey, false); }
void GameSettings::SetReducedMotion(bool reduced) { Write(MotionKey, reduced); }
void GameSettings::SetOutlinesOn(bool on) { Write(OutlinesKey, on); }
