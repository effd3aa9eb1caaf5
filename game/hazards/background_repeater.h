#pragma once
// Scrolls a background sprite left during a run and jumps it back to the right once it has
// gone far enough, so copies laid side by side in the scene make an endless strip. The step is
// per frame and follows the game-speed factor; a paused game does not scroll.
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class BackgroundRepeater : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BackgroundRepeater";
    float spd = 0.1f;  // world units per frame
    bool dof = true;   // jump back at the wrap point

    static void describe(engine::Settings<BackgroundRepeater>& s) {
        s.field("spd", &BackgroundRepeater::spd)
            .range(-1000, 1000)
            .field("dof", &BackgroundRepeater::dof)
            .needs<engine::SpriteRenderer>();
    }

    // Half the view's height and width in world units.
    static float GetScreenHeight();
    static float GetScreenWidth();

protected:
    void onBegin() override;
    void onFrame() override;

private:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
};

}  // namespace game
