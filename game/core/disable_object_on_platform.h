#pragma once
// Hide their object before its first frame on one platform and do nothing anywhere else. The
// decision is a plain function of the platform so that it can be checked on a desktop.
#include "engine/platform/platform.h"
#include "engine/scene/component.h"

namespace game {

// Hidden on Android only.
class DisableObjectOnAndroid : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DisableObjectOnAndroid";
    static bool HidesOn(engine::platform::Platform p) {
        return p == engine::platform::Platform::Android;
    }

protected:
    void onBegin() override;
};

// Hidden on iOS only, the twin of the above.
class DisableObjectOnIOS : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DisableObjectOnIOS";
    static bool HidesOn(engine::platform::Platform p) {
        return p == engine::platform::Platform::iOS;
    }

protected:
    void onBegin() override;
};

}  // namespace game
