/*
 * Keeps handlers in subscription order and calls them from a copy of the list, checking each again
 * just before its turn.
 */
#include "platform/core/Event.h"

#include <algorithm>

Event::Token Event::Add(Handler handler) {
    Token t = nextToken++;
    // Sharing the handler lets the snapshot keep it alive even if it unsubscribes itself while
    // running.
    handlers.push_back({t, false, {}, std::make_shared<Handler>(std::move(handler))});
    return t;
}

Event::Token Event::AddBound(const LifePtr& owner, Handler handler) {
    Token t = nextToken++;
    handlers.push_back({t, true, owner, std::make_shared<Handler>(std::move(handler))});
    return t;
}

void Event::Remove(Token token) {
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [token](const Entry& e) { return e.token == token; }),
                   handlers.end());
}

void Event::Invoke() {
    auto ownerGone = [](const Entry& e) {
        // A null owner is still bound, so its handler is dropped without running.
        if (!e.bound) return false;
        auto life = e.owner.lock();
        return !life || !life->alive;
    };
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(), ownerGone), handlers.end());
    // Snapshot: handlers may change the list while we call them.
    std::vector<Entry> snapshot = handlers;
    for (const Entry& e : snapshot) {
        if (ownerGone(e)) continue;
        // If the first handler removes the second, the second is skipped in this same call.
        bool stillSubscribed = std::any_of(handlers.begin(), handlers.end(),
                                           [&](const Entry& h) { return h.token == e.token; });
        if (stillSubscribed && *e.handler) (*e.handler)();
    }
}
