#pragma once
// The store when there is nowhere to keep progress (no home folder, one that
// cannot be written): the game plays on with its values in memory, and every
// screen that shows a failed save says why from the start, rather than saves
// that "succeed" and coins that vanish at exit.

#include <string>
#include <utility>

#include "platform/core/Preferences.h"

class UnkeptPreferences final : public MemoryPreferences {
public:
    explicit UnkeptPreferences(std::string why = "no folder to save in") : reason(std::move(why)) {}
    bool Save() override {
        MemoryPreferences::Save();
        return false;
    }
    PreferencesTrouble Trouble() const override { return {PreferencesTrouble::Kind::SaveFailed, reason}; }

private:
    std::string reason;
};
