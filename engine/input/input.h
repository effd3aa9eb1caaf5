#pragma once
// Touch input. Only the first finger matters to the game: a second finger that goes down while
// the first is held is ignored, and so are its moves and its lifting.
//
// Backends (the window's SDL events, a touch script) feed raw pointer events at any time; at
// the start of each frame the input turns them into the frame's one touch with its phase.
// Each phase is seen for at least one frame: a press and release within one frame give
// Began in this frame and Ended in the next, so no tap is lost.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/touch.h"
#include "engine/input/touch_script.h"
#include "engine/scene/event.h"
#include "engine/system.h"

namespace engine {

class Input : public System {
public:
    explicit Input(Engine& engine);

    // The frame's touches: 0 or 1.
    int touchCount() const { return firstTouch() ? 1 : 0; }
    // The touch of this frame; asserts that there is one.
    const Touch& touch(int index = 0) const;
    const std::optional<Touch>& firstTouch() const { return hidesTouch() ? kNoTouch : touch_; }

    // Raw pointer events, in pixels with y up.
    void press(Vec2 position, int fingerId = 0);
    void move(Vec2 position, int fingerId = 0);
    void release(int fingerId = 0);
    void cancel(int fingerId = 0);

    // A replay being watched takes the input over: the player's touches, back key and focus
    // changes (the calls above and below) then no longer reach the scene, which gets only what
    // the replay feeds (the feed calls); the player's last press and back key wait for whoever
    // shows the replay, as its way back. Taking over and giving back start the next frame
    // without a touch, or with the finger already down at `held` (Stationary).
    void takeOver(bool taken, std::optional<Vec2> held = std::nullopt);
    bool isTakenOver() const { return takenOver_; }
    std::optional<Vec2> takePlayerPress();
    bool takePlayerBack();
    void feedPress(Vec2 position) { pressFinger(position, 0); }
    void feedMove(Vec2 position) { moveFinger(position, 0); }
    void feedRelease() { endFinger(0, TouchSample::Kind::Release); }
    void feedCancel() { endFinger(0, TouchSample::Kind::Cancel); }
    void feedBack() { backPending_ = true; }
    void feedFocus(bool paused) { focusChanges_.push_back(paused); }

    // Plays the script from now on (unscaled time), replacing any earlier one.
    void play(TouchScript script);
    bool isPlaying() const { return scriptAt_ < script_.samples().size(); }

    // The "back" key (Escape on desktop), raised in the frame after it was pressed.
    Event<> onBack;
    void pressBack() { (takenOver_ ? playerBack_ : backPending_) = true; }
    // The application lost focus or went to the background (true), or came back (false):
    // queued, and raised as the engine's onApplicationPause in the next frame's input step.
    void applicationPaused(bool paused) {
        if (!takenOver_) focusChanges_.push_back(paused);
    }
    // What this frame's input step raised, for a recorder: the back key (either event), and
    // the focus changes in their order.
    bool backRaised() const { return backRaised_; }
    const std::vector<bool>& focusRaised() const { return focusRaising_; }

    // A screen drawn over the scene (a games-service dialog) holds the input while it is open:
    // the scene then sees no touch, and the back key raises onBackWhileHeld instead of onBack.
    // A touch that was under a hold stays hidden until it ends, so the scene never gets the
    // second half of the tap that closed the screen. Holds nest.
    void hold() {
        ++holds_;
        if (touch_) touchTaken_ = true;
    }
    void letGo() {
        if (holds_ > 0) --holds_;
    }
    bool isHeld() const { return holds_ > 0; }
    // This frame's touch also while held: for the holder.
    const std::optional<Touch>& heldTouch() const { return touch_; }
    Event<> onBackWhileHeld;

    // Keyboard text for a field on a held screen (a name to type): the backend feeds what was
    // typed (UTF-8) and the erase key; the next frame raises onTextWhileHeld once, with this
    // frame's text and erases to read, and only while the input is held. A holder with a field
    // says so with wantText(), which the backend uses to bring up a keyboard where there is one.
    void typeText(std::string_view utf8) { typedPending_ += utf8; }
    void eraseText() { ++erasesPending_; }
    Event<> onTextWhileHeld;
    const std::string& typedText() const { return typed_; }
    int erasedText() const { return erases_; }
    void wantText(bool want) { wantsText_ = want; }
    bool wantsText() const { return wantsText_; }

    void beginFrame(Engine& engine) override;

private:
    struct Raw {
        TouchSample::Kind kind;
        Vec2 position;
    };
    void feedScript(double now);
    void pressFinger(Vec2 position, int fingerId);
    void moveFinger(Vec2 position, int fingerId);
    void endFinger(int fingerId, TouchSample::Kind kind);
    void advanceTouch();
    void takeTouch();
    bool hidesTouch() const { return holds_ > 0 || touchTaken_; }
    static inline const std::optional<Touch> kNoTouch{};

    Engine& engine_;
    // Events of the tracked finger not yet seen by a frame: those from rawAt_ on. A vector
    // read from the front and compacted after each frame keeps its room, so input allocates
    // nothing once it has seen a frame's worth of events.
    std::vector<Raw> raw_;
    std::size_t rawAt_ = 0;
    std::optional<int> finger_;   // the finger being tracked, from its press to its lifting
    std::optional<Touch> touch_;  // this frame's touch
    TouchScript script_;
    std::size_t scriptAt_ = 0;
    double scriptStart_ = 0;
    bool backPending_ = false;
    bool backRaised_ = false;
    std::vector<bool> focusChanges_;  // in the order they happened
    std::vector<bool> focusRaising_;  // this frame's changes, raised (swapped with the above)
    int holds_ = 0;
    bool takenOver_ = false;
    std::optional<Vec2> playerPress_;
    bool playerBack_ = false;
    bool touchTaken_ = false;  // the current touch was seen under a hold
    std::string typedPending_, typed_;
    int erasesPending_ = 0, erases_ = 0;
    bool wantsText_ = false;  // a text field is open
};

// The running engine's input.
Input& input();

}  // namespace engine
