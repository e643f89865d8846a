#pragma once
// The bookkeeping of a pool of scene objects that are deactivated and reused,
// never destroyed: the projectiles and the damage numbers.
//
// Entries stay in order of creation and only grow; an entry is free while its
// scene object is inactive. TakeFree() returns the free entry with the lowest
// index, the one a walk from the front would take, without walking a pool of
// thousands: entries are deactivated only through Release(), which records the
// index. An entry is only ever reused in the scene it was made in; entries of a
// scene that is gone are dropped as they are met.
//
// T keeps its own index in a member `poolIndex` that this class may reach.

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

template <class T>
class ObjectPool {
public:
    const std::vector<Ref<T>>& Entries() const { return entries; }

    // Forget every entry (test support).
    void Clear() {
        entries.clear();
        freeSlots = {};
    }

    // Append a new, active entry.
    void Add(T* entry) {
        entry->poolIndex = entries.size();
        entries.push_back(entry);
    }

    // Deactivate an entry and record it as free.
    void Release(T& entry) {
        SceneObject& obj = entry.Object();
        if (!obj.ActiveSelf()) return;
        obj.SetActive(false);
        freeSlots.push(entry.poolIndex);
    }

    // The free entry of `scene` with the lowest index, or nullptr when none is
    // free there.
    T* TakeFree(const Scene& scene) {
        // A scene that is gone takes every entry with it.
        if (!entries.empty() && !entries.back().IsPresent()) Compact();
        // Free entries of another live scene are put back once the search ends.
        std::vector<std::size_t> elsewhere;
        T* found = nullptr;
        while (!found && !freeSlots.empty()) {
            const std::size_t i = freeSlots.top();
            freeSlots.pop();
            if (i >= entries.size()) continue;
            T* entry = entries[i].Get();
            if (!entry) {
                Compact();
                elsewhere.clear();  // Compact recorded every free entry afresh
                continue;
            }
            if (entry->Object().ActiveSelf()) continue;  // a stale record
            if (&entry->Object().GetScene() == &scene)
                found = entry;
            else
                elsewhere.push_back(i);
        }
        for (std::size_t i : elsewhere) freeSlots.push(i);
        return found;
    }

private:
    void Compact() {
        std::erase_if(entries, [](const Ref<T>& r) { return !r.IsPresent(); });
        freeSlots = {};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i]->poolIndex = i;
            if (!entries[i]->Object().ActiveSelf()) freeSlots.push(i);
        }
    }

    std::vector<Ref<T>> entries;
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> freeSlots;
};
