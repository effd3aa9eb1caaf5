#pragma once
// Draws a sprite centred on its object, with the object's world rotation and scale.
#include "engine/render/drawable.h"
#include "engine/resources/resources.h"
#include "engine/scene/settings.h"

namespace engine {

class SpriteRenderer : public Drawable {
public:
    static constexpr std::string_view kTypeName = "SpriteRenderer";
    Sprite sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    static void describe(Settings<SpriteRenderer>& s) {
        s.inherit<Drawable>()
            .field("sprite", &SpriteRenderer::sprite)
            .field("color", &SpriteRenderer::color)
            .field("flipX", &SpriteRenderer::flipX)
            .field("flipY", &SpriteRenderer::flipY);
    }

    // The sprite's size in world units with the object's world scale.
    Vec2 worldSize() const;

    void draw(DrawContext& context) override;
};

}  // namespace engine
