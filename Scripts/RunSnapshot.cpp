/*
 * Reads a run at the start of a room into plain values and puts such values back into a composed
 * game. Capture gives either a full snapshot or nothing, and checks every condition before it
 * copies. Restore first resets the game as for a new run, takes the power-ups again, then writes
 * the kept values over the result, starts the room and rebuilds the lasting objects in their old
 * order. StatsNow ties the two together: Capture stores its list, and Restore compares a fresh one
 * with it to tell whether the run is exact.
 */
#include "Scripts/RunSnapshot.h"

#include <cmath>

#include "Scripts/AbilityDraft.h"
#include "Scripts/CameraFollow.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/MainMenu.h"
#include "Scripts/OrbitPetals.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SecondSprout.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

// Counts and flags are turned into floats so that the block is one flat list. Restore compares it
// place by place, so a changed order or length makes older snapshots count as not exact. Without a
// hero the list is empty.
std::vector<float> RunSnapshot::StatsNow() {
    const PlayerController* hero = PlayerController::Instance();
    const PlayerStats* s = hero ? hero->Stats() : nullptr;
    if (!s) return {};
    return {s->damage,
            s->fireInterval,
            s->projectileSpeed,
            s->moveSpeed,
            static_cast<float>(s->projectileCount),
            static_cast<float>(s->ricochetCount),
            static_cast<float>(s->pierceCount),
            s->seedScale,
            s->damageMult,
            s->fireSeeds ? 1.0f : 0.0f,
            s->iceSeeds ? 1.0f : 0.0f,
            static_cast<float>(s->orbitingPetals),
            s->secondSprout ? 1.0f : 0.0f};
}

std::optional<RunSnapshot> RunSnapshot::Capture(const Scene& scene) {
    const GameManager* gm = GameManager::Instance();
    const RoomManager* rooms = RoomManager::Instance();
    const PlayerController* hero = PlayerController::Instance();
    if (!gm || !rooms || !hero || !hero->Stats() || !hero->Health()) return std::nullopt;
    // Rooms count from 1, and Decode refuses anything lower.
    if (gm->State() != GameState::Playing || rooms->CurrentRoom() < 1) return std::nullopt;
    // A room start: its wave is still waiting to come in and nothing is left
    // of the room before.
    if (rooms->roomActive || !EnemyBase::All.empty()) return std::nullopt;
    const double waveWait = scene.RoutineWaitLeft(rooms->spawnRoutine);
    // A negative answer is taken to mean that no wave is waiting, so this is not a room start.
    if (waveWait < 0.0) return std::nullopt;

    RunSnapshot s;
    s.room = rooms->CurrentRoom();
    s.runCoins = gm->runCoins;
    s.roomsCleared = gm->roomsCleared;
    s.paused = gm->paused;
    s.pausedAway = gm->pausedAway;
    s.clockTime = scene.GetClock().TimeDouble();
    s.clockFrames = scene.GetClock().FrameCount();
    // Two separate sources are kept: the shared Random state and the state that default-made Rngs
    // are seeded from.
    s.random = Random::SaveState();
    s.rngDefaults = Rng::DefaultsState();

    const SceneObject& heroObject = hero->Object();
    s.heroPos = heroObject.Position();
    s.heroFacing = hero->facing;
    s.heroFireTimer = hero->fireTimer;
    s.heroWalkBob = hero->walkBob;
    s.heroMoving = hero->isMoving;
    s.heroFlipX = hero->sr.Get() && hero->sr->flipX;
    s.heroScale = heroObject.localScale;
    const PlayerHealth* health = hero->Health();
    s.maxHp = health->maxHp;
    s.currentHp = health->currentHp;
    s.flashTimer = health->flashTimer;
    s.powerUps = hero->Stats()->powerUps;
    // Kept only for comparison; Restore never writes these values back into the stat block.
    s.stats = StatsNow();

    if (const OrbitPetals* petals = hero->orbitPetals.Get()) s.petalAngle = petals->angle;
    const SceneObject* helper = hero->helper.Get();
    // Without a helper, `sprout` stays false and its place and timers keep their defaults.
    if (const SecondSprout* sprout = helper ? helper->GetBehaviour<SecondSprout>() : nullptr) {
        s.sprout = true;
        s.sproutPos = helper->Position();
        s.sproutFireTimer = sprout->fireTimer;
        s.sproutBobPhase = sprout->bobPhase;
    }
    s.clearCheckTimer = rooms->clearCheckTimer;
    s.waveWaitLeft = waveWait;
    // The shots' pool entries and the sprout step in the order they were made,
    // and a shot fired in a frame flies in it or not by where its entry stands.
    for (const SceneObject* object : scene.Objects()) {
        // Only the kind and the order are recorded, not where a shot was; every other object is
        // left out.
        if (object == helper)
            s.lasting.push_back(Lasting::Sprout);
        else if (object->GetBehaviour<Projectile>())
            s.lasting.push_back(Lasting::Shot);
    }
    if (const CameraFollow* camera = scene.FindBehaviour<CameraFollow>()) s.cameraPos = camera->Object().Position();
    s.largeText = GameSettings::LargeText();
    s.longStick = GameSettings::LongStick();
    return s;
}

// Returns false before it changes anything, and leaves `exact` alone in that case. Past the first
// check it always returns true, even when the power-ups did not lead to the kept stats; only
// `exact` tells that.
bool RunSnapshot::Restore(Scene& scene, bool* exact, std::string* why) const {
    GameManager* gm = GameManager::Instance();
    RoomManager* rooms = RoomManager::Instance();
    PlayerController* hero = PlayerController::Instance();
    if (!gm || !rooms || !hero || !hero->Stats() || !hero->Health()) {
        if (why) *why = "the game is not composed";
        return false;
    }
    // As a new run starts, then carried on to the kept room.
    gm->Resume();
    gm->runCoins = runCoins;
    gm->roomsCleared = roomsCleared;
    rooms->ResetRooms();
    hero->Object().SetActive(true);
    // The reset comes before the power-ups and the kept timers, so that what is written below is
    // what remains.
    hero->ResetForRun(heroPos);
    if (MainMenu* menu = gm->mainMenu.Get()) menu->Hide();
    if (AbilityDraft* draft = gm->draft.Get()) draft->Hide();
    if (HUD* hud = gm->hud.Get()) hud->HideEndPanel();
    if (GameSettings::LargeText() != largeText) GameSettings::SetLargeText(largeText);
    if (GameSettings::LongStick() != longStick) GameSettings::SetLongStick(longStick);

    // The power-ups are taken again, in order, by this build's rules.
    bool same = true;
    const std::vector<AbilityDef> pool = AbilityDraft::BuildPool();
    PlayerStats* block = hero->Stats();
    for (const std::string& id : powerUps) {
        const AbilityDef* def = nullptr;
        // The search does not stop at the first match, so the last entry with this id would win.
        for (const AbilityDef& a : pool)
            if (a.id == id) def = &a;
        if (!def) {
            // An unknown id is skipped and left out of the hero's list; the restore goes on but is
            // no longer exact.
            same = false;
            continue;
        }
        def->apply(*hero);
        block->powerUps.push_back(id);
    }
    // Floats are compared for equality on purpose: the same steps in the same order give the same
    // values, and any difference means other rules.
    same = same && StatsNow() == stats;
    PlayerHealth* health = hero->Health();
    // When the stats differ, the maximum reached under this build's rules stands and the kept
    // health is cut to it: 120 kept against a maximum of 100 becomes 100.
    if (same) health->maxHp = maxHp;
    health->currentHp = std::fmin(currentHp, health->maxHp);
    health->flashTimer = flashTimer;
    // Raised once both values are in place, so listeners do not see a half-restored health.
    health->OnHealthChanged.Invoke();

    hero->facing = heroFacing;
    hero->fireTimer = heroFireTimer;
    hero->walkBob = heroWalkBob;
    hero->isMoving = heroMoving;
    hero->Object().localScale = heroScale;
    if (SpriteRenderer* renderer = hero->sr.Get()) renderer->flipX = heroFlipX;

    scene.GetClock().Restore(clockTime, clockFrames);
    gm->state = GameState::Playing;
    rooms->StartRoom(room);
    // Written after StartRoom, so that the kept timer and wave wait replace whatever starting the
    // room set.
    rooms->clearCheckTimer = clearCheckTimer;
    scene.SetRoutineWaitLeft(rooms->spawnRoutine, waveWaitLeft);

    for (Lasting kind : lasting) {
        if (kind == Lasting::Shot) {
            Projectile::AddSpare(scene);
        } else if (kind == Lasting::Sprout && block->secondSprout && !hero->helper.IsPresent()) {
            // Made at its turn in the list, so it keeps its place among the shots. It needs the
            // power-up to have been taken again, and the check for a present helper stops a second
            // entry from making another.
            SceneObject* object = scene.CreateObject("SecondSprout");
            SecondSprout* helper = object->AddBehaviour<SecondSprout>();
            object->SetPosition(sproutPos);
            helper->fireTimer = sproutFireTimer;
            helper->bobPhase = sproutBobPhase;
            hero->helper = object;
        }
    }
    if (OrbitPetals* petals = hero->orbitPetals.Get()) petals->angle = petalAngle;
    if (CameraFollow* camera = scene.FindBehaviour<CameraFollow>()) camera->Object().SetPosition(cameraPos);
    // Loaded after the room and the objects are made, so numbers drawn on the way do not shift the
    // run's own sequence.
    Random::LoadState(random);
    Rng::SeedDefaults(rngDefaults);
    if (HUD* hud = gm->hud.Get()) hud->RefreshAll();
    // Pausing waits until the whole run is back in place.
    if (paused) gm->Pause(pausedAway);
    if (exact) *exact = same;
    return true;
}
