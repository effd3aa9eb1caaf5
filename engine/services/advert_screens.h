#pragma once
// The local advert network's screens over the scene: the banner strip, the interstitial and
// the rewarded video's player. They only draw and take taps; what is loaded, what is shown
// and what a video pays are the network's (local_ad_network.cpp). Layouts are in screen pixels
// with the origin at the bottom-left and y up, as touches have them.
//
// Each screen is made of the engine's interface widgets under one root object kept across
// scene loads; destroying the root closes it. The banner sits over the scene's interface and
// under the full-screen adverts, and all of them under the games service's screens.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/services/ad_network.h"
#include "engine/ui/ui_element.h"

namespace engine {

class SceneObject;
class UIText;

// Where the adverts' parts go on a screen of this size.
struct AdvertLayout {
    explicit AdvertLayout(Vec2 screen);
    float unit;  // one pixel of the 1080 × 1920 interface canvas
    Vec2 screen;
    ScreenRect banner(AdSize size, AdPosition position) const;
    ScreenRect panel, title, line, countdown, close;
};

// The video's countdown as it reads with `seconds` left.
std::string rewardInText(int seconds, bool russian);

SceneObject& buildBanner(Vec2 screen, AdSize size, AdPosition position, bool russian);

// A full-screen advert's root and the part of it that changes while it is open.
struct InterstitialScreen {
    SceneObject& root;
    SceneObject& close;  // made inactive: it appears once the advert may be closed
};
InterstitialScreen buildInterstitial(Vec2 screen, bool russian, std::function<void()> close);

struct VideoScreen {
    SceneObject& root;
    UIText& countdown;  // empty until the network sets it
};
VideoScreen buildVideo(Vec2 screen, bool russian, std::function<void()> skip);

}  // namespace engine
