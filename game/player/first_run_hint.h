#pragma once
// The one lesson the game gives: over the first run ever, a line telling the player to drag,
// gone with the first drag and never shown again (a saved flag). The run's controller reads
// the same flag to know a first run, and waits for the drag before bringing in what the scene
// holds back on it.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_text.h"

namespace game {

class FirstRunHint : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "FirstRunHint";
    static inline const std::string SEEN_KEY = "DRAG_HINT_SEEN";

    static void describe(engine::Settings<FirstRunHint>& s) { s.needs<engine::UIText>(); }

    // The hint has been put away for good: every run from now on is not the first.
    static bool seen();
    // The first drag of this run put the hint away.
    bool dragged() const { return _dragged; }

protected:
    void onBegin() override;
    void onFrame() override;

private:
    void hide();
    engine::Ref<engine::UIText> _text;
    bool _dragged = false;
};

}  // namespace game
