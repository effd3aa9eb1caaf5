#pragma once
// An interface image: its sprite stretched over the element's rectangle (or fitted inside it,
// keeping the picture's aspect, with preserveAspect), tinted by `color` and by the material's
// "_Color". Without a sprite it fills the rectangle with the colour: panels and dimmers.
#include <map>
#include <string>

#include "engine/resources/resources.h"
#include "engine/ui/ui_element.h"

namespace engine {

class UIImage : public UIElement {
public:
    static constexpr std::string_view kTypeName = "UIImage";
    Sprite sprite;
    Color color = Color::white();
    bool preserveAspect = false;

    static void describe(Settings<UIImage>& s) {
        s.inherit<UIElement>()
            .field("sprite", &UIImage::sprite)
            .field("color", &UIImage::color)
            .field("preserveAspect", &UIImage::preserveAspect);
    }

    void setSprite(Sprite value) { sprite = std::move(value); }

    // Colour properties of the material the image draws with; unset ones read white.
    // "_Color" multiplies the tint.
    void setMaterialColor(const std::string& name, Color value) { material_[name] = value; }
    Color materialColor(const std::string& name) const;

    // The tint the image is drawn with when not pressed: colour × material colour.
    Color drawnColor() const { return multiply(color, materialColor("_Color")); }

    void draw(DrawContext& context) override;

private:
    std::map<std::string, Color, std::less<>> material_;
};

}  // namespace engine
