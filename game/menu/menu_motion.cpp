/*
 * Works out the number or placement to show from the time passed since a start, so the result does
 * not depend on the frame rate. The caller begins with countTo or start and then calls step with
 * times from the same clock; the motion ends itself when its time is up.
 */
#include "game/menu/menu_motion.h"

#include <cmath>
#include <numbers>

#include "engine/scene/placement.h"
#include "game/run/number_format.h"

namespace game {

void CountingText::jump(int value) {
    _from = _to = value;
    _counting = false;
    _shown = value;
    if (text) text->text = formatD1(value);
}

void CountingText::countTo(int value, double now) {
    // A redraw may ask for the same target again; starting over each time would hold the count
    // back.
    if (value == _to && (_counting || value == _shown)) return;
    // A fresh counter has _shown at -1 and goes straight to the value; one caught midway counts on
    // from the number it shows.
    _from = _shown < 0 ? value : _shown;
    _to = value;
    _start = now;
    _counting = _from != _to;
    if (!_counting) show(value);
}

void CountingText::step(double now) {
    if (!_counting) return;
    const double t = (now - _start) / kSeconds;
    if (t >= 1) {
        _counting = false;
        show(_to);
        return;
    }
    // Eases out: quick at first, settling on the new balance.
    const double eased = 1 - (1 - t) * (1 - t);
    // Halfway from 100 to 200, eased is 0.75 and the counter shows 175.
    show(_from + int(std::lround((_to - _from) * eased)));
}

void CountingText::show(int value) {
    if (value == _shown) return;
    _shown = value;
    if (text) text->text = formatD1(value);
}

void Motion::start(const engine::Ref<engine::SceneObject>& object, double now) {
    if (!object) return;
    // A restart on the same object keeps _rest. Read again in mid-motion, it would be a displaced
    // position, and the object would drift with each restart.
    if (_object.get() != object.get()) {
        stop();
        _object = object;
        engine::Placement& p = object->placement();
        _rest = _kind == Kind::Shake ? p.localPosition() : p.localScale();
    }
    _start = now;
}

void Motion::step(double now) {
    if (!_object) return;
    const double seconds = _kind == Kind::Shake ? kShakeSeconds : kPopSeconds;
    const double t = (now - _start) / seconds;
    if (t >= 1) {
        stop();
        return;
    }
    engine::Placement& p = _object->placement();
    if (_kind == Kind::Shake) {
        // Four swings each way, dying away; a tenth of a unit is plain on any screen.
        const float dx = float(0.1 * std::sin(t * 8 * std::numbers::pi) * (1 - t));
        p.setLocalPosition({_rest.x + dx, _rest.y, _rest.z});
    } else {
        // Peaks at 1.25 times the resting size at half time and is back at 1 when t reaches 1.
        const float grow = float(1 + 0.25 * std::sin(t * std::numbers::pi));
        p.setLocalScale({_rest.x * grow, _rest.y * grow, _rest.z});
    }
}

void Motion::stop() {
    if (engine::SceneObject* o = _object.get()) {
        engine::Placement& p = o->placement();
        if (_kind == Kind::Shake)
            p.setLocalPosition(_rest);
        else
            p.setLocalScale(_rest);
    }
    _object = {};
}

}  // namespace game
