#pragma once
// The running engine's settings store: "settings.db" in the data folder, opened on first use
// (a damaged file falls back to memory, see SettingsStore::open).
#include "engine/storage/settings_store.h"

namespace engine {

SettingsStore& settingsStore();

}  // namespace engine
