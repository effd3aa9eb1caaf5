#pragma once
// The plain removal of an enemy: what a spent enemy's other behaviours call to give it back
// to the pool (it is never destroyed).
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class DestroyEnemy : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DestroyEnemy";
    engine::Ref<engine::SceneObject> objectToPool;

    static void describe(engine::Settings<DestroyEnemy>& s) {
        s.field("objectToPool", &DestroyEnemy::objectToPool);
    }

    void Die();
};

}  // namespace game
