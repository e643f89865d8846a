#pragma once
// An in-memory store whose saves fail the way a full disk or a read-only
// folder makes them fail (or whose stored progress could not be read), for the
// screens that must say so.

#include <string>

#include "platform/core/Preferences.h"

class RefusingStore : public MemoryPreferences {
public:
    // What the next saves do: fail with `reason`, or succeed.
    bool refuse = true;
    std::string reason = "disk full";
    // Set to CannotRead or NewerFormat: saving is off from the start.
    PreferencesTrouble::Kind off = PreferencesTrouble::Kind::None;
    // A store that fails without saying why.
    bool silent = false;

    bool Save() override {
        MemoryPreferences::Save();
        failing = refuse || off != PreferencesTrouble::Kind::None;
        return !failing;
    }
    PreferencesTrouble Trouble() const override {
        if (off != PreferencesTrouble::Kind::None) return {off, {}};
        if (failing && !silent) return {PreferencesTrouble::Kind::SaveFailed, reason};
        return {};
    }

private:
    bool failing = false;
};
