#pragma once
// The running engine's settings store: "settings.db" in the data folder, opened on first use
// (a damaged file falls back to memory, see SettingsStore::open).
#include "engine/storage/settings_store.h"

namespace engine {

SettingsStore& settingsStore();

// While one lives, the running engine's settings store is a fresh one in memory, and the
// player's comes back when it ends: what is saved meanwhile (a watched run booking its coins)
// is dropped with it. They do not nest.
class ScratchSettings {
public:
    ScratchSettings();
    ~ScratchSettings();
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;
};

}  // namespace engine
