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
    explicit GamesServiceHolder(Engine& engine) : engine_(engine) {
        // The systems the service uses come first, so its share of the frame comes after
        // the input has read the frame's touch.
        engine.system<Input>();
        engine.system<Renderer>();
    }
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

GamesService& gamesService() {
    return Engine::current().system<GamesServiceHolder>().service();
}

void setGamesService(std::unique_ptr<GamesService> service) {
    Engine::current().system<GamesServiceHolder>().replace(std::move(service));
}

}  // namespace engine
