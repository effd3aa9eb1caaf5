/*
 * Lays text out in canvas pixels, keeps the result, and draws it line by line in screen pixels.
 * Line breaks thus depend on the box and font settings, not on the screen's resolution. A single
 * cached layout serves both callers and is rebuilt when an input differs. Alignment, colours and
 * the pressed look are applied while drawing, so changing them costs no new layout.
 */
#include "engine/ui/ui_text.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/scene/placement.h"

namespace engine {
namespace {

// Canvas pixels per unit under a camera of the default size, for layouts asked for before
// the scene has a camera.
constexpr float kDefaultCanvasPerUnit = kCanvasHeight / 10.0f;

constexpr Color kShadow{0.04f, 0.04f, 0.05f, 0.6f};
constexpr Color kOutline{0.08f, 0.06f, 0.08f, 0.9f};
// Eight directions around the glyphs, so the outline is even on every side.
constexpr Vec2 kAround[] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                            {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};

int column(TextAlignment a) {
    // Relies on the alignments being numbered row by row, three to a row: value 5 is column 2, row
    // 1.
    return int(a) % 3;  // 0 left, 1 centre, 2 right
}
int row(TextAlignment a) {
    return int(a) / 3;  // 0 upper, 1 middle, 2 lower
}

}  // namespace

const TextLayout& UIText::layout() const {
    auto v = view(Camera::main().get());
    return layoutFor(v ? v->canvasPerUnit : kDefaultCanvasPerUnit);
}

// The returned reference points at the cached member, so its contents change when a later call
// rebuilds the layout.
const TextLayout& UIText::layoutFor(float canvasPerUnit) const {
    Vec2 box = worldSize() * canvasPerUnit;
    // Any new setting that affects the layout must be added both to this comparison and to the
    // stored inputs, or stale lines would be drawn.
    const Inputs& was = laidOut_;
    // Compared field by field: no copy of the text on the usual, unchanged frame.
    if (valid_ && was.text == text && was.fontSize == fontSize && was.minSize == minSize &&
        was.maxSize == maxSize && was.fontStyle == fontStyle && was.bestFit == bestFit &&
        was.wrap == wrap && was.lineSpacing == lineSpacing && was.boxWidth == box.x &&
        was.boxHeight == box.y)
        return layout_;
    TextBox b{box.x, box.y, wrap, lineSpacing, fontStyle};
    layout_ = bestFit ? bestFitText(text, b, minSize, maxSize) : layOutText(text, b, fontSize);
    laidOut_ = {text,    fontSize, minSize,     maxSize, fontStyle,
                bestFit, wrap,     lineSpacing, box.x,   box.y};
    valid_ = true;
    return layout_;
}

void UIText::draw(DrawContext& context) {
    if (text.empty()) return;
    Look look = this->look(context);
    Color tint = multiply(color, look.tint);
    if (tint.a <= 0) return;
    auto v = view(context.camera);
    if (!v) return;
    float canvasPerUnit = v->canvasPerUnit;
    const TextLayout& l = layoutFor(canvasPerUnit);
    // Screen pixels per canvas pixel: screen height / 1920.
    float k = v->pixelsPerUnit / canvasPerUnit;
    Vec2 centre = v->toPixels(placement().position());
    // Half the box, measured from its centre with y up, so half.y is the top edge and -half.x the
    // left one.
    Vec2 half = worldSize() * (canvasPerUnit * 0.5f);  // canvas pixels

    // With half.y 100 and a block 80 high, the top is at 100, 40 or -20; the last puts the block's
    // bottom at -100, the box's lower edge.
    float blockTop = row(alignment) == 0   ? half.y
                     : row(alignment) == 1 ? l.height() * 0.5f
                                           : l.height() - half.y;
    float pixelSize = float(l.fontSize) * k * look.scale;
    // At font size 40 the shadow moves 2 canvas pixels; at 10 the minimum of 1 applies instead of
    // 0.5.
    float shadowOffset = std::max(1.0f, float(l.fontSize) * 0.05f) * k * look.scale;
    // Multiplying by the tint's alpha makes the shadow and outline fade together with the text.
    Color shade{kShadow.r, kShadow.g, kShadow.b, kShadow.a * tint.a};
    Color rim{kOutline.r, kOutline.g, kOutline.b, kOutline.a * tint.a};
    float outlineWidth = std::max(1.0f, float(l.fontSize) * 0.035f) * k * look.scale;

    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const TextLine& line = l.lines[i];
        // A blank line draws nothing but still takes its step, because the top is computed from
        // the index.
        if (line.text.empty()) continue;
        float left = column(alignment) == 0   ? -half.x
                     : column(alignment) == 1 ? -line.width * 0.5f
                                              : half.x - line.width;
        float top = blockTop - float(i) * l.lineStep;
        // The pressed scaling moves the line's origin here, while pixelSize shrinks the glyphs by
        // the same factor; both are needed to keep the block's shape.
        Vec2 at = look.apply(centre + Vec2{left, top} * k);
        if (shadow)
            context.canvas.drawText(line.text, fontStyle, pixelSize,
                                    at + Vec2{shadowOffset, -shadowOffset}, shade);
        if (outline)
            for (Vec2 d : kAround)
                context.canvas.drawText(line.text, fontStyle, pixelSize, at + d * outlineWidth,
                                        rim);
        // Drawn last so the glyphs cover the shadow and the eight outline copies.
        context.canvas.drawText(line.text, fontStyle, pixelSize, at, tint);
    }
}

}  // namespace engine
