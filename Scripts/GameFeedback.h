#pragma once
// What happened in the game that the player should feel, told to whoever
// draws the effects: an enemy hit where a seed struck it, an enemy killed, the
// boss arriving. The game only says so; nothing here changes what it does.
//
// Events carry data, not pointers, and wait in a queue that the listener
// reads after each step (Drain). Nothing is queued while no one listens, so a
// test or tool without effects pays nothing. The queue is capped: past
// MaxQueued (a step with more hits than that is beyond any wave) the newest
// events are dropped.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

class GameFeedback {
public:
    GameFeedback() = delete;

    enum class Kind : std::uint8_t { EnemyHit, EnemyKilled, BossEntered };
    enum class Enemy : std::uint8_t { Weed, Spitter, Beetle, Boss };

    struct Event {
        Kind kind = Kind::EnemyHit;
        Enemy enemy = Enemy::Weed;
        Vec2 at{};       // where it happened (the seed's point for a hit)
        Vec2 center{};   // the enemy's centre
        float radius = 0.45f;
        int coins = 0;   // a kill's coins
        bool burn = false, slow = false;
    };

    static constexpr std::size_t MaxQueued = 256;

    // Each listener says so when it starts and when it stops.
    static void Listen(bool on) {
        listeners += on ? 1 : (listeners > 0 ? -1 : 0);
        if (listeners == 0) queue.clear();
    }
    static bool Listening() { return listeners > 0; }
    static void Tell(const Event& e) {
        if (listeners == 0 || queue.size() >= MaxQueued) return;
        queue.push_back(e);
    }
    // Hands over what was told since the last call.
    static void Drain(std::vector<Event>& into) {
        into.clear();
        into.swap(queue);
    }

private:
    static inline int listeners = 0;
    static inline std::vector<Event> queue;
};
