#include "engine/services/ad_network.h"

#include "engine/engine.h"
#include "engine/services/local_ad_network.h"

namespace engine {
namespace {

// Holds the engine's network: looked up, with no share of the frame of its own.
class AdNetworkHolder {
public:
    explicit AdNetworkHolder(Engine& engine) : engine_(engine) {}
    AdNetwork& network() {
        if (!network_) network_ = std::make_unique<LocalAdNetwork>(engine_);
        return *network_;
    }
    void replace(std::unique_ptr<AdNetwork> network) { network_ = std::move(network); }
    const AdNetwork* made() const { return network_.get(); }

private:
    Engine& engine_;
    std::unique_ptr<AdNetwork> network_;
};

AdNetworkHolder& holder() {
    return Engine::current().service<AdNetworkHolder>();
}

}  // namespace

AdNetwork& adNetwork() {
    return holder().network();
}

void setAdNetwork(std::unique_ptr<AdNetwork> network) {
    holder().replace(std::move(network));
}

AdInsets advertInsets() {
    const AdNetwork* network = holder().made();
    return network ? network->keptInsets() : AdInsets{};
}

RewardHandler onMainThread(RewardHandler handler, HandleId owner) {
    // The queue is taken now, on the main thread; the network's thread only posts to it.
    std::weak_ptr<MainThreadQueue> queue = Engine::current().mainThread();
    return [queue, owner, handler = std::move(handler)](const AdReward& reward) {
        if (auto q = queue.lock()) q->post(owner, [handler, reward] { handler(reward); });
    };
}

}  // namespace engine
