#include "engine/services/games_service.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/services/local_games_service.h"

namespace engine {
namespace {

// Holds the engine's service and gives it its share of each frame.
class GamesServiceHolder : public System {
public:
    explicit GamesServiceHolder(Engine& engine) : engine_(engine) {}
    GamesService& service() {
        if (!service_) service_ = std::make_unique<LocalGamesService>(engine_);
        return *service_;
    }
    void replace(std::unique_ptr<GamesService> service) { service_ = std::move(service); }
    void beginFrame(Engine&) override {
        if (service_) service_->update();
    }

private:
    Engine& engine_;
    std::unique_ptr<GamesService> service_;
};

}  // namespace

static GamesServiceHolder& holder() {
    Engine& engine = Engine::current();
    if (auto* h = engine.findSystem<GamesServiceHolder>()) return *h;
    return engine.addSystem<GamesServiceHolder>();
}

GamesService& gamesService() {
    return holder().service();
}

void setGamesService(std::unique_ptr<GamesService> service) {
    holder().replace(std::move(service));
}

}  // namespace engine
