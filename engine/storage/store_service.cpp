#include "engine/storage/store_service.h"

#include "engine/engine.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
// Holds the store for one engine; closed with it.
class StoreHolder {
public:
    StoreHolder() : store(SettingsStore::open(platform::dataFolder() / "settings.db")) {}
    std::unique_ptr<SettingsStore> store;
};
}  // namespace

SettingsStore& settingsStore() {
    return *Engine::current().service<StoreHolder>().store;
}

}  // namespace engine
