/*
 * Lets a second game run in the same process without disturbing the first. SetAside moves or
 * copies the shared objects and random state into a GameStatics and clears the originals; PutBack
 * writes them back. SideGame wraps a session in that pair and also swaps the preferences store,
 * sound output and master gain.
 */
#include "platform/compose/GameStatics.h"

#include "Scripts/GameSettings.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameSession.h"

namespace {

class Silence : public AudioOutput {
public:
    void Play(const std::shared_ptr<const AudioClip>&, float, float) override {}
};

}  // namespace

std::shared_ptr<AudioOutput> SilentOutput() { return std::make_shared<Silence>(); }

GameStatics GameStatics::SetAside() {
    GameStatics kept;
    kept.enemies = std::move(EnemyBase::All);
    kept.shots = std::move(Projectile::pool);
    kept.popups = std::move(DamageNumber::pool);
    kept.gameManager = GameManager::instance;
    kept.roomManager = RoomManager::instance;
    kept.hero = PlayerController::instance;
    kept.sound = SoundManager::instance;
    kept.random = Random::SavedState();
    kept.defaultSeeds = Rng::DefaultsState();
    // Everything must be in kept by now, since the resets below clear the originals.
    ResetGameStatics();
    GameManager::instance.Reset();
    RoomManager::instance.Reset();
    return kept;
}

void GameStatics::PutBack() {
    EnemyBase::All = std::move(enemies);
    Projectile::pool = std::move(shots);
    DamageNumber::pool = std::move(popups);
    GameManager::instance = gameManager;
    RoomManager::instance = roomManager;
    PlayerController::instance = hero;
    SoundManager::instance = sound;
    Random::RestoreState(random);
    Rng::RestoreDefaults(defaultSeeds);
}

SideGame::SideGame(std::uint64_t seed, Settings settings, std::shared_ptr<AudioOutput> sound, const SoundClips& clips,
                   std::shared_ptr<FontLibrary> fonts)
    : kept(GameStatics::SetAside()),
      hostStore(&Preferences::Current()),
      hostSound(AudioOutput::CurrentShared()) {
    // The sound setting is the player's: the side game's settings panel sets
    // the process's master gain from it.
    const bool soundOn = GameSettings::SoundOn();
    // Read before SetSoundOn below, which may change the gain.
    hostGain = AudioOutput::MasterGain();
    Preferences::SetCurrent(&store);
    GameSettings::SetSoundOn(soundOn);
    GameSettings::SetLargeText(settings.largeText);
    GameSettings::SetLongStick(settings.longStick);
    AudioOutput::SetCurrent(sound ? std::move(sound) : SilentOutput());
    session = std::make_unique<GameSession>(clips, std::move(fonts), seed);
}

SideGame::~SideGame() {
    // The session goes first, while its own store and sound output are still current. The host's
    // store must be current again before the member store is destroyed, and PutBack comes last so
    // that nothing overwrites the restored state.
    session.reset();
    ResetGameStatics();
    AudioOutput::SetCurrent(hostSound);
    AudioOutput::SetMasterGain(hostGain);
    Preferences::SetCurrent(hostStore);
    kept.PutBack();
}
