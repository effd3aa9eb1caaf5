/*
 * Both stores sit in one per-engine holder, and each lookup picks the scratch one while it exists,
 * so swapping never touches the player's store.
 */
#include "engine/storage/store_service.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
// Holds the store for one engine; closed with it.
class StoreHolder {
public:
    StoreHolder() : store(SettingsStore::open(platform::dataFolder() / "settings.db")) {}
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsStore> scratch;
};
}  // namespace

SettingsStore& settingsStore() {
    StoreHolder& holder = Engine::current().service<StoreHolder>();
    // Chosen anew on each call: don't keep the reference across a ScratchSettings' start or end,
    // since its store is destroyed there.
    return holder.scratch ? *holder.scratch : *holder.store;
}

ScratchSettings::ScratchSettings() {
    StoreHolder& holder = Engine::current().service<StoreHolder>();
    ENGINE_ASSERT(!holder.scratch, "scratch settings are already in use");
    holder.scratch = SettingsStore::inMemory();
}

ScratchSettings::~ScratchSettings() {
    // With no current engine there is no holder to reach, so nothing is reset.
    if (Engine* engine = Engine::currentOrNull()) engine->service<StoreHolder>().scratch.reset();
}

}  // namespace engine
