#pragma once
// The advert network as the game sees it: banners, interstitials and the shared rewarded
// video, each loaded with a request for an advert unit and shown once loaded.
//
// Everything is called on the main thread, except the rewarded video's reward handlers: a
// network may call them on a thread of its own, as real ones do. A handler that touches the
// game (the coin balance, the settings store) hands the reward over to the main thread with
// onMainThread(). An advert that is not loaded is simply not shown. Of the rewarded video the
// network also tells when one ends without paying (closed early, or a load that brought none),
// so that the game can ask for the next; banners and interstitials report no failures.
//
// A shown banner keeps its strip of the screen: the network tells how much of the top and
// bottom edges its adverts keep (keptInsets), and the interface's anchors lay every screen
// out clear of that (ui_anchor.h), so that no advert ever covers a button.
//
// The running engine's network is our local one (LocalAdNetwork: house adverts drawn in the
// game) unless another has been installed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

enum class AdSize {
    SmartBanner,  // the whole width of the screen, its height fitted to the screen
    Banner,       // a fixed strip in the middle of the edge
};
enum class AdPosition { Top, Bottom };

// What a load asks for; the default request asks for nothing in particular.
struct AdRequest {
    std::vector<std::string> keywords;
    bool testAdverts = false;
};

struct AdReward {
    std::string type;
    double amount = 0;
};
using RewardHandler = std::function<void(const AdReward&)>;
// How a rewarded video came to an end without paying.
enum class VideoMiss {
    ClosedEarly,  // shown and closed before the reward was earned
    NotLoaded,    // a load brought no video
};
using MissHandler = std::function<void(VideoMiss)>;

// How far the screen's top and bottom edges are kept by adverts on screen, in screen pixels.
struct AdInsets {
    float top = 0;
    float bottom = 0;
};

class BannerAd {
public:
    virtual ~BannerAd() = default;
    // A new load replaces what was loaded; a shown banner stays on screen meanwhile.
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // On screen as soon as it is loaded, and from then on until hidden.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Gone from the screen for good; later calls do nothing.
    virtual void destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Full screen until the player closes it; a shown advert is used up (load another).
    // Does nothing when none is loaded.
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool isLoaded() const = 0;
    // Plays the loaded video, used up like an interstitial; does nothing when none is loaded.
    virtual void show() = 0;
    // Handlers are called, possibly on another thread, when the player has earned the reward;
    // the id removes the handler again.
    virtual int addRewardHandler(RewardHandler handler) = 0;
    virtual void removeRewardHandler(int id) = 0;
    // Handlers are called on the main thread, never inside the load or show call, when a video
    // ends without paying; the id removes the handler again.
    virtual int addMissHandler(MissHandler handler) = 0;
    virtual void removeMissHandler(int id) = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Sets the network up for the application; later calls do nothing.
    virtual void initialise(const std::string& applicationId) = 0;
    virtual std::unique_ptr<BannerAd> createBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    // The one rewarded video of the application, owned by the network.
    virtual RewardedVideo& rewardedVideo() = 0;
    virtual AdRequest defaultRequest() const { return {}; }
    // What the banners on screen keep now; nothing once they are hidden or destroyed.
    virtual AdInsets keptInsets() const { return {}; }
};

// The running engine's network, made on first use (the local one by default).
AdNetwork& adNetwork();
// Puts another network in place of the running engine's current one (tests, a platform
// build's real network). Adverts made by the old one must be gone first.
void setAdNetwork(std::unique_ptr<AdNetwork> network);
// The running engine's network's kept insets; none before a network is made (asking makes
// none, so an interface without adverts never starts one).
AdInsets advertInsets();

// A reward handler that runs `handler` on the running engine's main thread, at the start of
// the frame after the reward came, from whatever thread the network calls it on. With an
// owner (a component's handle()), the call is skipped when the owner is gone by then.
RewardHandler onMainThread(RewardHandler handler, HandleId owner = {});

}  // namespace engine
