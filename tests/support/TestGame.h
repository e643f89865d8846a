#pragma once
// The composed game as a test drives it: a fresh launch (the process-wide
// registries cleared, `store` installed as the preferences store), a
// GameSession with a fixed seed, and the headless host stepping it at 60
// frames a second. Everything a player's host reaches goes through the
// session here too.
//
//   TestGame t(&store);
//   t.host.RunSeconds(1.0f);
//   t.game.gameManager->StartRun();

#include <cstdint>
#include <functional>

#include "platform/compose/GameComposition.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/hosts/headless/HeadlessHost.h"

class TestGame {
public:
    static constexpr std::uint64_t Seed = 1;

    // `prepare` runs after the launch is cleared and before the game is
    // composed (a test's default font, its vibration or audio output).
    explicit TestGame(PreferencesStore* store, const std::function<void()>& prepare = {}, std::uint64_t seed = Seed,
                      const SoundClips& clips = {})
        : launch(store, prepare), session(clips, nullptr, seed), host(session) {}
    ~TestGame() { Preferences::SetCurrent(nullptr); }
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

private:
    // Runs before the session is made: a launch starts from nothing.
    struct Launch {
        Launch(PreferencesStore* store, const std::function<void()>& prepare) {
            ResetGameStatics();
            Preferences::SetCurrent(store);
            if (prepare) prepare();
        }
    } launch;

public:
    GameSession session;
    HeadlessHost host;
    Scene& scene = session.GetScene();
    const ComposedGame& game = session.Game();
};
