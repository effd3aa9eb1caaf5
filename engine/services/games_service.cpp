/*
 * Keeps one games service for each running engine and hands it out through free functions, which
 * all go through a holder looked up on the current engine.
 */
#include "engine/services/games_service.h"

#include "engine/engine.h"
#include "engine/services/local_games_service.h"

namespace engine {
namespace {

// Holds the engine's service: looked up, with no share of the frame of its own.
class GamesServiceHolder {
public:
    explicit GamesServiceHolder(Engine& engine) : engine_(engine) {}
    GamesService& service() {
        // Also runs after a null service was put in by replace or swap: the next lookup then makes
        // a fresh local one.
        if (!service_) service_ = std::make_unique<LocalGamesService>(engine_);
        return *service_;
    }
    void replace(std::unique_ptr<GamesService> service) { service_ = std::move(service); }
    std::unique_ptr<GamesService> swap(std::unique_ptr<GamesService> service) {
        // The caller gets the old service still alive, where replace destroys it.
        std::swap(service, service_);
        return service;
    }

private:
    Engine& engine_;
    std::unique_ptr<GamesService> service_;
};

GamesServiceHolder& gamesHolder() {
    return Engine::current().service<GamesServiceHolder>();
}

}  // namespace

GamesService& gamesService() {
    return gamesHolder().service();
}

void setGamesService(std::unique_ptr<GamesService> service) {
    gamesHolder().replace(std::move(service));
}

std::unique_ptr<GamesService> swapGamesService(std::unique_ptr<GamesService> service) {
    return gamesHolder().swap(std::move(service));
}

}  // namespace engine
