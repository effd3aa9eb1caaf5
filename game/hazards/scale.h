#pragma once
// Grow-from-nothing and shrink-to-nothing animations of an object's local scale. Projectiles
// and launchers grow to their screen-fitted size when enabled and act only once grown;
// launchers shrink away before going back to the pool.
//
// `Scale` runs one animation per enable period and raises onScaleComplete once, in the frame
// after the one in which the animation reached its end. Made animations are held by value
// (AnyScaler), so starting one allocates nothing.
#include <cstdint>
#include <optional>
#include <variant>

#include "engine/core/enum_names.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/settings.h"
#include "game/core/scale_to_screen_size.h"

namespace engine {
class Placement;
}

namespace game {

struct ScaleData {
    engine::Placement* owner = nullptr;  // whose local scale is set
    engine::Vec3 initialScale;           // full size: the end when growing, the start shrinking
    float speed = 0;                     // progress per second
    float currentScale = 0;              // progress so far; complete at 1 or more

    ScaleData() = default;
    ScaleData(engine::Placement& o, engine::Vec3 initial, float s)
        : owner(&o), initialScale(initial), speed(s) {}
};

class Scaler {
public:
    virtual ~Scaler() = default;
    // Advances the animation by one frame of scaled time.
    virtual void Scale() = 0;
    virtual bool IsComplete() const = 0;
};

class ScaleUp : public Scaler {
public:
    explicit ScaleUp(const ScaleData& data) : _scaleData(data) {}
    void Scale() override;
    bool IsComplete() const override { return _scaleData.currentScale >= 1; }

private:
    ScaleData _scaleData;
};

class ScaleDown : public Scaler {
public:
    explicit ScaleDown(const ScaleData& data) : _scaleData(data) {}
    void Scale() override;
    bool IsComplete() const override { return _scaleData.currentScale >= 1; }

private:
    ScaleData _scaleData;
};

// Either animation, by value.
class AnyScaler : public Scaler {
public:
    explicit AnyScaler(ScaleUp up) : _scaler(up) {}
    explicit AnyScaler(ScaleDown down) : _scaler(down) {}
    void Scale() override {
        std::visit([](auto& s) { s.Scale(); }, _scaler);
    }
    bool IsComplete() const override {
        return std::visit([](const auto& s) { return s.IsComplete(); }, _scaler);
    }
    bool isDown() const { return std::holds_alternative<ScaleDown>(_scaler); }

private:
    std::variant<ScaleUp, ScaleDown> _scaler;
};

class Scale : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Scale";
    enum class ScaleType : std::int32_t { Up = 0, Down = 1 };

    ScaleType scaleType = ScaleType::Up;
    float scaleSpeed = 2;
    engine::Event<> onScaleComplete;
    // Set once onScaleComplete has been raised for the current animation: the object is grown.
    bool _completeActionRaised = false;

    static void describe(engine::Settings<Scale>& s) {
        s.field("scaleType", &Scale::scaleType)
            .field("scaleSpeed", &Scale::scaleSpeed)
            .range(0, 1000)
            .needs<ScaleToScreenSize>();
    }

protected:
    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

private:
    std::optional<AnyScaler> _scaler;
    engine::Ref<ScaleToScreenSize> _scaleToScreenSize;
};

class ScalerFactory {
public:
    // A shrinking animation for Down, a growing one for every other value.
    AnyScaler Make(Scale::ScaleType type, const ScaleData& data) const {
        if (type == Scale::ScaleType::Down) return AnyScaler(ScaleDown(data));
        return AnyScaler(ScaleUp(data));
    }
};

}  // namespace game

ENGINE_ENUM_NAMES(game::Scale::ScaleType, {"Up", game::Scale::ScaleType::Up},
                  {"Down", game::Scale::ScaleType::Down});
