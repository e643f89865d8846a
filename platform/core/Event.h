#pragma once
// A multicast event without arguments (OnDeath, OnHealthChanged, ...).
//
// Handlers run in subscription order. A handler may subscribe or unsubscribe
// during Invoke(): the call works on a snapshot, so a handler added mid-call
// first runs on the next Invoke. A handler bound to an owner (a behaviour or
// object) is skipped, and dropped, once that owner is destroyed.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Life.h"

class Event {
public:
    using Handler = std::function<void()>;
    using Token = std::uint32_t;

    Token Add(Handler handler);
    template <class Owner>
    Token Add(const Owner* owner, Handler handler) {
        return AddBound(owner ? owner->LifeHandle() : LifePtr{}, std::move(handler));
    }
    void Remove(Token token);
    void Clear() { handlers.clear(); }
    void Invoke();
    std::size_t HandlerCount() const { return handlers.size(); }

    Event& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }

private:
    struct Entry {
        Token token;
        bool bound;
        std::weak_ptr<Life> owner;
        std::shared_ptr<Handler> handler;
    };
    Token AddBound(const LifePtr& owner, Handler handler);
    std::vector<Entry> handlers;
    Token nextToken = 1;
};
