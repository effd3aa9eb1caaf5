#pragma once
// The one lesson the game gives: over the first run ever, a line telling the player to drag,
// gone with the first drag and never shown again (a saved flag).
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_text.h"

namespace game {

class FirstRunHint : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "FirstRunHint";
    static inline const std::string SEEN_KEY = "DRAG_HINT_SEEN";

    static void describe(engine::Settings<FirstRunHint>& s) { s.needs<engine::UIText>(); }

protected:
    void onBegin() override;
    void onFrame() override;

private:
    void hide();
    engine::Ref<engine::UIText> _text;
};

}  // namespace game
