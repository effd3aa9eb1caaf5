#pragma once
// The rate and share buttons of the main screen. Rate opens the game's store page, in a browser
// the game's web page (an address of the build, see game/CMakeLists.txt). Share offers a line
// with the player's best time to the system's share sheet where there is one, else puts it on
// the clipboard; only a line that was copied is announced, for a few seconds on `shareNote`. The
// two labels stand side by side, so they are shown at one size: the largest at which both fit,
// found again whenever their boxes change (a fitted screen, another camera).
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_text.h"

namespace game {

class ShareAndRate : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ShareAndRate";
    static constexpr float kNoteSeconds = 2.5f;
    engine::Ref<engine::UIText> shareO, rateO;
    engine::Ref<engine::UIText> shareNote;

    static void describe(engine::Settings<ShareAndRate>& s) {
        s.field("shareO", &ShareAndRate::shareO)
            .field("rateO", &ShareAndRate::rateO)
            .field("shareNote", &ShareAndRate::shareNote)
            .action("Rate", &ShareAndRate::Rate)
            .action("Share", &ShareAndRate::Share);
    }

    void Rate();
    void Share();
    static std::string storeAddress();

protected:
    void onBegin() override;
    void onFrame() override;

private:
    void fitLabelsToOneSize();
    // Shows what became of the last share once the platform knows (a browser answers later).
    void noteShareOutcome();
    engine::Routine hideNoteLater();
    bool _sharing = false;
    engine::RoutineId _note{};
    int _largest = 0;      // the labels' own largest best-fit size, before sharing
    engine::Vec2 _fitFor;  // the share label's box (canvas pixels) the shared size was found for
    engine::Vec2 _fitForRate;
};

}  // namespace game
