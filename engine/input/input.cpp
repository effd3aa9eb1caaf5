#include "engine/input/input.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/engine.h"

#include <utility>

namespace engine {

using Kind = TouchSample::Kind;

Input::Input(Engine& engine) : engine_(engine) {}

const Touch& Input::touch(int index) const {
    ENGINE_ASSERT(touch_ && !hidesTouch() && index == 0, "no touch with that index in this frame");
    return *touch_;
}

void Input::press(Vec2 position, int fingerId) {
    if (takenOver_) {
        playerPress_ = position;
        return;
    }
    pressFinger(position, fingerId);
}

void Input::move(Vec2 position, int fingerId) {
    if (!takenOver_) moveFinger(position, fingerId);
}

void Input::release(int fingerId) {
    if (!takenOver_) endFinger(fingerId, Kind::Release);
}

void Input::cancel(int fingerId) {
    if (!takenOver_) endFinger(fingerId, Kind::Cancel);
}

void Input::pressFinger(Vec2 position, int fingerId) {
    if (finger_) return;  // a second finger while the first is held
    finger_ = fingerId;
    raw_.push_back({Kind::Press, position});
}

void Input::moveFinger(Vec2 position, int fingerId) {
    if (finger_ == fingerId) raw_.push_back({Kind::Move, position});
}

void Input::endFinger(int fingerId, Kind kind) {
    if (finger_ != fingerId) return;
    finger_.reset();
    raw_.push_back({kind, {}});
}

void Input::takeOver(bool taken, std::optional<Vec2> held) {
    takenOver_ = taken;
    raw_.clear();
    rawAt_ = 0;
    backPending_ = playerBack_ = false;
    focusChanges_.clear();
    playerPress_.reset();
    touchTaken_ = false;
    finger_.reset();
    touch_.reset();
    if (held) {
        finger_ = 0;
        Touch t;
        t.position = *held;
        t.phase = TouchPhase::Stationary;
        touch_ = t;
    }
}

std::optional<Vec2> Input::takePlayerPress() {
    return std::exchange(playerPress_, std::nullopt);
}

bool Input::takePlayerBack() {
    return std::exchange(playerBack_, false);
}

void Input::play(TouchScript script) {
    script_ = std::move(script);
    scriptAt_ = 0;
    scriptStart_ = engine_.clock().unscaledTime();
}

void Input::feedScript(double now) {
    const auto& samples = script_.samples();
    while (scriptAt_ < samples.size() && samples[scriptAt_].time <= now - scriptStart_ + 1e-9) {
        const TouchSample& s = samples[scriptAt_++];
        switch (s.kind) {
            case Kind::Press:
                press(s.position, s.fingerId);
                break;
            case Kind::Move:
                move(s.position, s.fingerId);
                break;
            case Kind::Release:
                release(s.fingerId);
                break;
            case Kind::Cancel:
                cancel(s.fingerId);
                break;
        }
    }
}

void Input::advanceTouch() {
    takeTouch();
    // What this frame did not read stays for the next, at the front.
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(rawAt_));
    rawAt_ = 0;
}

void Input::takeTouch() {
    // A touch that ended last frame is gone now.
    if (touch_ && (touch_->phase == TouchPhase::Ended || touch_->phase == TouchPhase::Cancelled)) {
        touch_.reset();
        touchTaken_ = false;
    }

    if (!touch_) {
        // Events left over from an earlier touch cannot start one; only a press can.
        while (rawAt_ < raw_.size() && raw_[rawAt_].kind != Kind::Press) ++rawAt_;
        if (rawAt_ == raw_.size()) return;
        Touch t;
        t.fingerId = finger_.value_or(0);
        t.position = raw_[rawAt_].position;
        t.phase = TouchPhase::Began;
        ++rawAt_;
        touch_ = t;
        return;  // what follows the press is the next frame's news
    }

    Touch& t = *touch_;
    Vec2 before = t.position;
    t.phase = TouchPhase::Stationary;
    while (rawAt_ < raw_.size()) {
        Raw r = raw_[rawAt_];
        if (r.kind == Kind::Press) break;  // a new touch starts after this one has ended
        ++rawAt_;
        if (r.kind == Kind::Move) {
            t.position = r.position;
            continue;
        }
        t.phase = r.kind == Kind::Release ? TouchPhase::Ended : TouchPhase::Cancelled;
        break;
    }
    t.deltaPosition = t.position - before;
    if (t.phase == TouchPhase::Stationary && t.position != before) t.phase = TouchPhase::Moved;
}

void Input::beginFrame(Engine& engine) {
    // A sample at time t is seen by the frame that begins at t or later.
    const Clock& clock = engine.clock();
    feedScript(clock.unscaledTime() - clock.unscaledStep());
    advanceTouch();
    if (touch_ && holds_ > 0) touchTaken_ = true;
    // Each handler runs inside the failure boundary (see Event).
    backRaised_ = backPending_;
    if (backPending_) {
        backPending_ = false;
        (holds_ > 0 ? onBackWhileHeld : onBack).raise();
    }
    typed_.clear();
    erases_ = 0;
    if (!typedPending_.empty() || erasesPending_ > 0) {
        typed_.swap(typedPending_);
        erases_ = erasesPending_;
        erasesPending_ = 0;
        // Text typed with no field open goes nowhere.
        if (holds_ > 0) onTextWhileHeld.raise();
    }
    // Kept through the frame for a recorder; changes made while these are raised wait for the
    // next frame.
    focusRaising_.clear();
    if (!focusChanges_.empty()) {
        focusRaising_.swap(focusChanges_);
        for (bool paused : focusRaising_) engine.onApplicationPause.raise(paused);
    }
}

Input& input() {
    return Engine::current().system<Input>();
}

}  // namespace engine
