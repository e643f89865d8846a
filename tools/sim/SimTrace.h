#pragma once
// The simulator's trace: what happened in a run, as events stamped with the
// game time of their frame, written as JSON lines and (for tests) kept in
// memory.
//
// Most events are found by looking at the game once per frame, after every
// frame step and timed routine (TraceProbe's late step): spawns (an enemy
// behaviour not seen before, with its kind, place, hit points, contact damage
// and coins), hits (an enemy's hit points going down), deaths (an enemy at 0)
// with the run's coins after it, the hero's damage and heals, room starts and
// clears, and state changes. Cues and store writes are caught as they happen,
// by the audio output and the preferences store the simulator installs.
//
// Looking once a frame sees the state a frame ends in: two seeds hitting the
// same enemy in one frame are one hit of their sum, and a state passed through
// within one call (Playing -> Draft -> Playing when no draft screen is open) is
// seen as the room's clear followed by the next room's start.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Json.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRoot.h"

namespace sim {

struct TraceEvent {
    using Value = std::variant<double, std::string, bool>;

    double time = 0.0;
    std::uint64_t frame = 0;
    std::string type;
    std::vector<std::pair<std::string, Value>> fields;

    TraceEvent& Set(std::string key, Value v) {
        fields.emplace_back(std::move(key), std::move(v));
        return *this;
    }
    const Value* Find(std::string_view key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
    double Num(std::string_view key, double fallback = 0.0) const {
        const Value* v = Find(key);
        if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
        if (v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v) ? 1.0 : 0.0;
        return fallback;
    }
    std::string Str(std::string_view key) const {
        const Value* v = Find(key);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string{};
    }

    std::string ToJson() const {
        std::string s = "{\"t\":" + Json::Number(time) + ",\"frame\":" + std::to_string(frame) + ",\"ev\":\"" +
                        Json::Escape(type) + "\"";
        for (const auto& [k, v] : fields) {
            s += ",\"" + Json::Escape(k) + "\":";
            if (std::holds_alternative<double>(v))
                s += Json::Number(std::get<double>(v));
            else if (std::holds_alternative<bool>(v))
                s += std::get<bool>(v) ? "true" : "false";
            else
                s += "\"" + Json::Escape(std::get<std::string>(v)) + "\"";
        }
        return s + "}";
    }
};

// Where events go. Off by default; a run with it off still feeds the summary.
class TraceLog {
public:
    std::ostream* out = nullptr;   // JSON lines, written as they happen
    bool keep = false;             // keep every event in memory (tests)
    const Scene* scene = nullptr;  // the clock that stamps events

    bool Enabled() const { return out != nullptr || keep; }

    TraceEvent& Begin(std::string type) {
        pending.time = scene ? scene->GetClock().TimeDouble() : 0.0;
        pending.frame = scene ? scene->GetClock().FrameCount() : 0;
        pending.type = std::move(type);
        pending.fields.clear();
        return pending;
    }
    void Commit() {
        if (out) *out << pending.ToJson() << '\n';
        if (keep) events.push_back(pending);
    }

    const std::vector<TraceEvent>& Events() const { return events; }
    void ClearEvents() { events.clear(); }

private:
    TraceEvent pending;
    std::vector<TraceEvent> events;
};

// The preferences store of a simulation: in memory, every write traced.
class TracingPreferences final : public MemoryPreferences {
public:
    explicit TracingPreferences(TraceLog& traceLog) : log(traceLog) {}

    bool SetInt(std::string_view key, int value) override {
        bool ok = MemoryPreferences::SetInt(key, value);
        if (log.Enabled()) {
            log.Begin("store_write").Set("key", std::string(key)).Set("value", static_cast<double>(value));
            log.Commit();
        }
        return ok;
    }
    void DeleteKey(std::string_view key) override {
        MemoryPreferences::DeleteKey(key);
        if (log.Enabled()) {
            log.Begin("store_delete").Set("key", std::string(key));
            log.Commit();
        }
    }
    bool Save() override {
        bool ok = MemoryPreferences::Save();
        if (log.Enabled()) {
            log.Begin("store_save");
            log.Commit();
        }
        return ok;
    }

private:
    TraceLog& log;
};

// The audio output of a simulation: plays nothing, traces every cue by the
// name of its clip and counts them for the summary.
class TracingAudioOutput final : public AudioOutput {
public:
    explicit TracingAudioOutput(TraceLog& traceLog) : log(traceLog) {}

    void Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override {
        if (!clip) return;
        ++counts[clip->Name()];
        if (log.Enabled()) {
            log.Begin("cue").Set("clip", clip->Name()).Set("pitch", static_cast<double>(pitch)).Set(
                "volume", static_cast<double>(volume));
            log.Commit();
        }
    }

    std::map<std::string, int> counts;

private:
    TraceLog& log;
};

// What kind an enemy is, by the name its spawner gave its object.
inline std::string KindOf(const EnemyBase& e) { return e.Object().Name(); }

// Looks at the game at the end of every frame (see the top of this file) and
// keeps the counts the summary and the memory check need.
class TraceProbe : public Behaviour {
public:
    TraceLog* log = nullptr;

    // Per-run tallies, cleared by BeginRun().
    int spawns = 0;
    int deaths = 0;
    int bossesKilled = 0;
    float heroDamageTaken = 0.0f;
    int maxActiveProjectiles = 0;
    int maxActivePopups = 0;

    void BeginRun() {
        spawns = 0;
        deaths = 0;
        bossesKilled = 0;
        heroDamageTaken = 0.0f;
    }

    // Look now as well (after a call made between frames, like StartRun).
    void Observe() { Look(); }

protected:
    void LateUpdate() override { Look(); }

private:
    struct Seen {
        int number = 0;  // the enemy's number in this game: 1 for the first seen
        float hp = 0.0f;
        bool dead = false;
        bool alive = true;  // still in the scene
    };

    bool On() const { return log && log->Enabled(); }

    void Look() {
        const GameManager* gm = GameManager::Instance();
        const RoomManager* rooms = RoomManager::Instance();

        if (rooms && rooms->RoomsStarted() != roomsStarted) {
            // Clears are reported before the start they lead to.
            LookAtClears(gm, rooms);
            roomsStarted = rooms->RoomsStarted();
            if (On()) {
                log->Begin("room_start").Set("room", static_cast<double>(rooms->CurrentRoom())).Set(
                    "boss", rooms->IsBossRoom());
                log->Commit();
            }
        }
        LookAtClears(gm, rooms);
        LookAtEnemies(gm);
        LookAtHero();
        if (gm && gm->State() != state) {
            if (On()) {
                TraceEvent& e = log->Begin("state").Set("from", ToString(state)).Set("to", ToString(gm->State()));
                if (gm->State() == GameState::Win || gm->State() == GameState::GameOver)
                    e.Set("rooms_cleared", static_cast<double>(gm->RoomsCleared()))
                        .Set("run_coins", static_cast<double>(gm->RunCoins()));
                log->Commit();
            }
            state = gm->State();
        }
        CountPools();
    }

    void LookAtClears(const GameManager* gm, const RoomManager* rooms) {
        if (!gm || gm->RoomsCleared() == roomsCleared) return;
        if (gm->RoomsCleared() > roomsCleared && On()) {
            log->Begin("room_cleared").Set("room", static_cast<double>(rooms ? rooms->CurrentRoom() : 0)).Set(
                "rooms_cleared", static_cast<double>(gm->RoomsCleared()));
            log->Commit();
        }
        roomsCleared = gm->RoomsCleared();
    }

    void LookAtEnemies(const GameManager* gm) {
        for (auto& [id, seen] : seenEnemies) seen.alive = false;
        GetScene().ForEachBehaviour<EnemyBase>([&](EnemyBase& e) {
            const ObjectId id = e.Object().Id();
            auto it = seenEnemies.find(id);
            if (it == seenEnemies.end()) {
                ++spawns;
                // Object ids are never reused in a process; trace numbers
                // restart with every game, so two games can be compared.
                const int number = ++enemiesSeen;
                const Vec3 p = e.Object().Position();
                if (On()) {
                    log->Begin("spawn")
                        .Set("id", static_cast<double>(number))
                        .Set("kind", KindOf(e))
                        .Set("x", p.x)
                        .Set("y", p.y)
                        .Set("hp", e.maxHp)
                        .Set("contact", e.contactDamage)
                        .Set("speed", e.moveSpeed)
                        .Set("coins", static_cast<double>(e.coinValue));
                    log->Commit();
                }
                it = seenEnemies.emplace(id, Seen{number, e.currentHp, false, true}).first;
            }
            Seen& seen = it->second;
            seen.alive = true;
            if (e.currentHp < seen.hp && !seen.dead) {
                if (On()) {
                    log->Begin("hit")
                        .Set("id", static_cast<double>(seen.number))
                        .Set("kind", KindOf(e))
                        .Set("damage", seen.hp - e.currentHp)
                        .Set("hp", e.currentHp);
                    log->Commit();
                }
            }
            seen.hp = e.currentHp;
            if (!e.IsAlive() && !seen.dead) {
                seen.dead = true;
                ++deaths;
                if (dynamic_cast<const KingMushroom*>(&e)) ++bossesKilled;
                if (On()) {
                    log->Begin("death")
                        .Set("id", static_cast<double>(seen.number))
                        .Set("kind", KindOf(e))
                        .Set("coins", static_cast<double>(e.coinValue))
                        .Set("run_coins", static_cast<double>(gm ? gm->RunCoins() : 0));
                    log->Commit();
                }
            }
        });
        for (auto it = seenEnemies.begin(); it != seenEnemies.end();) {
            if (it->second.alive) {
                ++it;
                continue;
            }
            if (!it->second.dead && On()) {
                log->Begin("removed").Set("id", static_cast<double>(it->second.number));
                log->Commit();
            }
            it = seenEnemies.erase(it);
        }
    }

    void LookAtHero() {
        const PlayerController* hero = PlayerController::Instance();
        const PlayerHealth* health = hero ? hero->Health() : nullptr;
        if (!health) return;
        const float hp = health->currentHp;
        if (hp < heroHp) {
            heroDamageTaken += heroHp - hp;
            if (On()) {
                log->Begin("hero_damage").Set("damage", heroHp - hp).Set("hp", hp);
                log->Commit();
            }
        } else if (hp > heroHp && On()) {
            log->Begin("hero_heal").Set("amount", hp - heroHp).Set("hp", hp);
            log->Commit();
        }
        heroHp = hp;
    }

    void CountPools() {
        int shots = 0;
        for (const Ref<Projectile>& p : Projectile::Pool())
            if (const Projectile* shot = p.Get(); shot && shot->Object().ActiveSelf()) ++shots;
        int popups = 0;
        for (const Ref<DamageNumber>& d : DamageNumber::Pool())
            if (const DamageNumber* popup = d.Get(); popup && popup->Object().ActiveSelf()) ++popups;
        if (shots > maxActiveProjectiles) maxActiveProjectiles = shots;
        if (popups > maxActivePopups) maxActivePopups = popups;
    }

    std::map<ObjectId, Seen> seenEnemies;
    int enemiesSeen = 0;
    GameState state = GameState::Menu;
    int roomsStarted = 0;
    int roomsCleared = 0;
    float heroHp = PlayerHealth::StartingMaxHp;
};

// A press going in on a draft card that takes presses: the trace notes the
// pick ("draft_pick", the card taken and the three offered) just before the
// frame that presses it, whether a bot or a recording is at the controls.
inline void TraceDraftPick(TraceLog& log, const InputSnapshot& input) {
    if (!log.Enabled() || !log.scene) return;
    std::optional<Vec2> at;
    if (input.mouseDown) at = input.mousePosition;
    for (const Touch& t : input.touches)
        if (!at && t.phase == TouchPhase::Began) at = t.position;
    const GameManager* gm = GameManager::Instance();
    if (!at || !gm || gm->State() != GameState::Draft) return;
    const AbilityDraft* draft = log.scene->FindBehaviour<AbilityDraft>();
    UIRoot* root = log.scene->FindBehaviour<UIRoot>();
    if (!draft || !draft->CardsReady() || !root) return;
    root->Layout(input.screenWidth, input.screenHeight);
    const Button* button = root->ButtonAt(*at);
    constexpr std::string_view Card = "DraftCard";
    const std::string& name = button ? button->Object().Name() : std::string();
    if (name.size() != Card.size() + 1 || name.compare(0, Card.size(), Card) != 0) return;
    const std::size_t pick = static_cast<std::size_t>(name.back() - '0');
    const std::vector<AbilityDef>& choices = draft->CurrentChoices();
    if (pick >= choices.size()) return;
    std::string offered;
    for (const AbilityDef& a : choices) offered += (offered.empty() ? "" : ",") + a.id;
    log.Begin("draft_pick").Set("picked", choices[pick].id).Set("offered", offered);
    log.Commit();
}

}  // namespace sim
