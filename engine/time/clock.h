#pragma once
// Game time: scaled time since the application started, never reset between scenes.
#include <cstdint>

namespace engine {

class Clock {
public:
    // Real frames longer than this are cut so that a stall cannot burst the game forward.
    static constexpr float kMaxRealStep = 1.0f / 3.0f;
    static constexpr float kHeadlessStep = 1.0f / 60.0f;

    double time() const { return time_; }
    float step() const { return step_; }  // this frame's scaled step
    float unscaledStep() const { return unscaledStep_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    std::uint64_t frame() const { return frame_; }

    // Carries on from another run's clock: a replay of a run that began after other play
    // resumes at the time it began, so that its sums of steps round as the run's did.
    void resumeAt(double time, double unscaledTime, float timeScale) {
        time_ = time;
        unscaledTime_ = unscaledTime;
        setTimeScale(timeScale);
    }

    // The next frame lasts `step` whatever its real length (a replay watched in a window plays
    // its frames with the steps they were recorded with).
    void setNextStep(float step) {
        nextStep_ = step;
        hasNextStep_ = true;
    }

    // Starts a new frame that lasted `realStep` seconds of real (or fixed) time.
    void advance(float realStep) {
        if (hasNextStep_) realStep = nextStep_;
        hasNextStep_ = false;
        unscaledStep_ = realStep < 0 ? 0 : realStep;
        step_ = unscaledStep_ * timeScale_;
        time_ += step_;
        unscaledTime_ += unscaledStep_;
        ++frame_;
    }

private:
    double time_ = 0;
    double unscaledTime_ = 0;
    float step_ = 0;
    float unscaledStep_ = 0;
    float timeScale_ = 1;
    float nextStep_ = 0;
    bool hasNextStep_ = false;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
