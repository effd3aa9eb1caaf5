#pragma once
// Our own advert network, for builds without a real one and for tests: house adverts for the
// game itself, drawn over the scene with the engine's interface widgets.
//
// - Loads complete kLoadDelay seconds of real time after the request (the time scale does not
//   matter: adverts come while a run is over and stopped), at the first frame after that.
//   setFill() makes every later load fill at once, inside the call, or never.
// - A banner is a strip at the top (or bottom) edge, on screen while shown and loaded; it
//   keeps that strip (keptInsets) while it is there.
// - The interstitial covers the screen; its close button appears after kCloseAfter seconds.
// - The rewarded video covers the screen with a countdown of kVideoLength seconds; when it
//   runs out the video closes and the network's own thread calls the reward handlers once,
//   while the main thread goes on with the frame. That thread has them all called before the
//   next frame begins (a promise to the main-thread queue), so a reward handed over with
//   onMainThread() is always seen on the frame after the close, in headless runs and replays
//   too. Closing it earlier (its skip button, the back key) pays nothing and calls the miss
//   handlers; so does a load that brings no video (Fill::None), at the first frame after it.
// - While a full-screen advert is open it holds the input (Input::hold), so the scene under
//   it sees no touch; the back key closes it when its button could.
// - Headless runs draw nothing, but adverts open, count down and take taps all the same.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/services/ad_network.h"
#include "engine/services/advert_screens.h"

namespace engine {

class Engine;
struct HouseAdverts;

class LocalAdNetwork : public AdNetwork {
public:
    static constexpr double kLoadDelay = 0.5;
    static constexpr double kCloseAfter = 2.0;
    static constexpr double kVideoLength = 5.0;
    // What the house video pays, as a network reports it; the game decides what it is worth.
    static constexpr const char* kRewardType = "coins";
    static constexpr double kRewardAmount = 1;

    enum class Fill {
        Delayed,  // after kLoadDelay (or setLoadDelay's) seconds
        Instant,  // inside the load call
        None,     // never: no advert to show
    };

    explicit LocalAdNetwork(Engine& engine);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // --- AdNetwork ---
    void initialise(const std::string& applicationId) override;
    std::unique_ptr<BannerAd> createBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    RewardedVideo& rewardedVideo() override;
    AdInsets keptInsets() const override;

    // --- Configuration for tests ---
    void setFill(Fill fill);
    void setLoadDelay(double seconds);

    // --- What is on screen ---
    const std::string& applicationId() const;
    bool isBannerShown() const;  // some banner is on screen
    bool isInterstitialShown() const;
    bool isVideoShown() const;
    // The full-screen advert on top can be closed now (its close button is there).
    bool canClose() const;
    // Whole seconds left on the video's countdown, as it shows them; 0 when none plays.
    int videoSecondsLeft() const;
    // Taps the close (or skip) button of the full-screen advert on top, as the player would.
    void close();
    AdvertLayout layout() const;

private:
    std::shared_ptr<HouseAdverts> adverts_;
};

// The running engine's network when it is the local one (tests configure it), else null.
LocalAdNetwork* localAdNetwork();

}  // namespace engine
