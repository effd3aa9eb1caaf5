#pragma once
// The menu's short motions, timed on the engine's real-time clock so that they run the same
// whatever the game speed: a counter that counts to a new balance, a shake of a price the
// player cannot pay yet, and a pop of what was just bought. Each keeps the widget's resting
// position or scale and puts it back when done; while nothing moves they do no work.
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_text.h"

namespace game {

class CountingText {
public:
    static constexpr double kSeconds = 0.6;

    engine::Ref<engine::UIText> text;

    // Shows `value` at once (a screen being opened).
    void jump(int value);
    // Counts from the number shown to `value`, starting at `now`.
    void countTo(int value, double now);
    // Writes the text only when the number shown changes.
    void step(double now);
    int target() const { return _to; }
    int shown() const { return _shown; }
    bool counting() const { return _counting; }

private:
    void show(int value);
    int _from = 0, _to = 0, _shown = -1;
    double _start = 0;
    bool _counting = false;
};

// Moves an object about its resting place for a moment.
class Motion {
public:
    enum class Kind { Shake, Pop };
    static constexpr double kShakeSeconds = 0.45;
    static constexpr double kPopSeconds = 0.35;

    explicit Motion(Kind kind) : _kind(kind) {}
    void start(const engine::Ref<engine::SceneObject>& object, double now);
    void step(double now);
    // Puts the object back at rest at once.
    void stop();
    bool running() const { return bool(_object); }
    const engine::Ref<engine::SceneObject>& object() const { return _object; }

private:
    Kind _kind;
    engine::Ref<engine::SceneObject> _object;
    engine::Vec3 _rest{};
    double _start = 0;
};

}  // namespace game
