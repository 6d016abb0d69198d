/*
 * Builds composite UI pieces out of areas, images and text areas, and attaches the timed effects
 * that reveal them. Sizes flow from the outside in: a piece joins its parent first, then reads the
 * space it was given and sizes its nine-slice frame from that, while the caption frame measures
 * its text beforehand to find its own size. Zero-length effects added to the screen's effect put a
 * piece into its hidden state, and the piece's own show effect carries it from there to rest, so
 * the screen's effect has to play first. On each draw a frame lays its nine pictures out again
 * from its current scale, then paints pattern, mask and pictures in that order.
 */
#include "engine/ui/UIFactory.h"

#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UITextArea.h"

#include <cstdio>

const float eUIFactory::ON_SELECT_BOUNCE_TIME = 0.73f;
const float eUIFactory::ON_SELECT_SMALL_ITEM_RANGE = 1.22f;
// The frame constructions below write the border out as 16 and twice the border as 32, so a change
// here has to be made there as well.
const float eUIFactory::FRAME_BORDER = 16.0f;
const float eUIFactory::TEXT_SELECTION_EFFECT_FONT_SIZE_MOD = 1.14f;

namespace
{
ePoint2 minus(const ePoint2& a, const ePoint2& b)
{
    return ePoint2(a.x - b.x, a.y - b.y);
}

ePoint2 times(const ePoint2& a, float k)
{
    return ePoint2(a.x * k, a.y * k);
}

// Component by component; it turns a size in units into shares of a space, so both components of b
// must be non-zero. A 200 x 50 text in a 1000 x 500 area gives (0.2, 0.1).
ePoint2 divided(const ePoint2& a, const ePoint2& b)
{
    return ePoint2(a.x / b.x, a.y / b.y);
}

eMaterial* frameMaterial(const eString& name)
{
    return createMaterialForDrawProxy(name.c_str(), eMaterial::TM_BLEND, false);
}

// Applies the mode to each texture map of the material in both directions. A null material and
// empty map slots are skipped.
void setWrap(eMaterial* m, eTexture::WrapMode mode)
{
    if (!m)
        return;
    for (int i = 0; i < m->getNumMaps(); ++i)
        if (eTexture* t = m->getMap(i))
        {
            t->setWrapU(mode);
            t->setWrapV(mode);
        }
}

// The flash overlay of the big and small frames: a frame without pattern
// over the whole piece, drawn as its foreground.
eUIFactory::eFrame* addFlash(eUIArrayArea* piece)
{
    // The content is the piece's space less a 16 unit border on both sides, so the piece must
    // already have been added to its parent. A 400 x 300 piece gets a 368 x 268 content.
    eUIFactory::eFrame* flash =
        new eUIFactory::eFrame(piece, "ui//frame_flash//", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f),
                               minus(piece->getMaxSpace(), ePoint2(32.0f, 32.0f)), false);
    piece->setForeground(flash);
    return flash;
}
} // namespace

// --- eFrame ---------------------------------------------------------------------------

eUIFactory::eFrame::eFrame(eUIArrayArea* parent, const eString& folder, const ePoint2& pos,
                           const ePoint2& cellSize_, const ePoint2& contentSize_, bool withPattern)
    : cellSize(0.0f, 0.0f), contentSize(0.0f, 0.0f), patternTileSize(120.0f, 120.0f), fillRect(0.0f, 0.0f, 0.0f, 0.0f)
{
    // Positions are shares of the parent, and the cell takes all that is left to the right and
    // below: pos (0.25, 0.5) gives a size of (0.75, 0.5). Without a parent the frame takes the
    // whole ortho space.
    if (parent)
        parent->addFloatingCell(this, pos, ePoint2(1.0f - pos.x, 1.0f - pos.y), LEFT_TOP);
    else
        setMaxSpace(ePoint2(ORTHO_W, ORTHO_H));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%d%d", row, column);
            // Row 1, column 2 loads "12.tga" and lands in images[5]. Every picture starts at the
            // cell size; the corners 0, 2, 6 and 8 keep it, and setContentSize stretches the other
            // five.
            eUIImage* image = new eUIImage(frameMaterial(folder + digits + ".tga"));
            image->setSize(cellSize_, true);
            // All nine share the origin here; draw moves them apart through their left-top
            // modifiers.
            addFloatingCell(image, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), LEFT_TOP);
            image->setFitToMaxSpace(false);
            image->setIgnoreDrawingArea(true);
            images[row * 3 + column] = image;
        }
    // Must come before setContentSize, which reads cellSize and dereferences the pictures made by
    // the loop above.
    cellSize = cellSize_;
    setContentSize(contentSize_);
    colorMask = frameMaterial(folder + "colorMask" + ".tga");
    // The mask is stretched once over the fill rectangle and is clamped, whereas the pattern runs
    // past texture coordinate 1 and has to repeat.
    setWrap(colorMask.get(), eTexture::CLAMP);
    if (withPattern)
    {
        pattern = frameMaterial(folder + "pattern.tga");
        setWrap(pattern.get(), eTexture::REPEAT);
    }
}

eUIFactory::eFrame::~eFrame()
{
    for (eRef<eUIImage>& i : images)
        i = nullptr;
    colorMask = nullptr;
    pattern = nullptr;
}

// Edges stretch along one axis only: top and bottom (1, 7) take the content width, left and right
// (3, 5) the content height, and the centre (4) takes both. The offsets that follow from the new
// size are set by the next draw.
void eUIFactory::eFrame::setContentSize(const ePoint2& c)
{
    contentSize = c;
    images[1]->setSize(ePoint2(c.x, cellSize.y), true);
    images[7]->setSize(ePoint2(c.x, cellSize.y), true);
    images[3]->setSize(ePoint2(cellSize.x, c.y), true);
    images[5]->setSize(ePoint2(cellSize.x, c.y), true);
    images[4]->setSize(c, true);
}

// Works out the area inside the rounded corners from the pictures' present sizes. When the opacity
// comes to exactly zero it returns before touching r or fillRect, so getFillRect keeps the
// rectangle of the last visible fill.
bool eUIFactory::eFrame::fill(float alpha, ePoint4& r, float& a)
{
    a = alpha * 0.77f * getBlend();
    if (a == 0.0f)
        return false;
    const ePoint2 s = getScale();
    const ePoint2 corner = images[0]->getSize(), centre = images[4]->getSize(), last = images[8]->getSize();
    const ePoint2 lt = images[0]->getLeftTop();
    const float x = lt.x + 0.34375f * corner.x * s.x;
    const float y = lt.y + 0.34375f * corner.y * s.y;
    // The inset of 0.34375 leaves 0.65625 of the corner on each side. With 16 unit corners, a
    // content width of 100 and scale 1, the fill starts 5.5 in and is 10.5 + 100 + 10.5 = 121
    // wide, which leaves 5.5 of the 132 free on the right too.
    const float w = (0.65625f * corner.x + centre.x + 0.65625f * last.x) * s.x;
    const float h = (0.65625f * corner.y + centre.y + 0.65625f * last.y) * s.y;
    r = ePoint4(x, y, x + w, y + h);
    fillRect = r;
    return true;
}

void eUIFactory::eFrame::drawColorMask(eDrawContext* dc, eMaterial* m, float alpha)
{
    ePoint4 r;
    float a;
    if (!m || !fill(alpha, r, a))
        return;
    // The host takes a surface's opacity from the draw context's register.
    const bool faded = dc && a < 1.0f;
    // The pop below is under the same condition as this push and hands back the value received
    // here, so the two must stay paired; an early return between them would leave the opacity
    // changed for later draws.
    const float outer = faded ? dc->pushOpacity(a) : 1.0f;
    if (dc)
        dc->setMaterial(m, 0);
    glColor4f(1.0f, 1.0f, 1.0f, a);
    drawTexturedAlphaRect(r.x, r.y, r.z - r.x, r.w - r.y, ePoint3(1.0f, 1.0f, 1.0f), a);
    if (faded)
        dc->popOpacity(outer);
}

void eUIFactory::eFrame::drawPattern(eDrawContext* dc, eMaterial* m, float alpha)
{
    patternTileSize = ePoint2(120.0f, 120.0f);
    ePoint4 r;
    float a;
    if (!m || !fill(alpha, r, a))
        return;
    const bool faded = dc && a < 1.0f;
    const float outer = faded ? dc->pushOpacity(a) : 1.0f;
    if (dc)
        dc->setMaterial(m, 0);
    glColor4f(1.0f, 1.0f, 1.0f, a);
    // Texture coordinates from screen coordinates: the pattern stays fixed
    // to the screen while frames move over it.
    const float tx = patternTileSize.x, ty = patternTileSize.y;
    glBegin(GFX_TRIANGLESTRIP);
    // With 120 unit tiles, a fill from x = 60 to x = 300 runs from 0.5 to 2.5, two tiles across.
    // The corners go top left, top right, bottom left, bottom right, the order a triangle strip
    // needs to cover the rectangle.
    glTexCoord2f(r.x / tx, r.y / ty);
    glVertex2f(r.x, r.y);
    glTexCoord2f(r.z / tx, r.y / ty);
    glVertex2f(r.z, r.y);
    glTexCoord2f(r.x / tx, r.w / ty);
    glVertex2f(r.x, r.w);
    glTexCoord2f(r.z / tx, r.w / ty);
    glVertex2f(r.z, r.w);
    glEnd();
    if (faded)
        dc->popOpacity(outer);
}

void eUIFactory::eFrame::draw(eDrawContext* dc, const ePoint4& area, float alpha)
{
    const ePoint2 s = getScale();
    // Offsets are recomputed on each draw so that the pictures keep touching while an effect
    // scales the frame. With 16 unit cells and a content width of 100 the columns start at 0, 16
    // and 116; at scale 0.5 they start at 0, 8 and 58.
    const float columns[3] = {0.0f, cellSize.x, cellSize.x + contentSize.x};
    const float rows[3] = {0.0f, cellSize.y, cellSize.y + contentSize.y};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            images[row * 3 + column]->setLeftTopMod(ePoint2(columns[column] * s.x, rows[row] * s.y));
    if (pattern)
        drawPattern(dc, pattern.get(), alpha);
    drawColorMask(dc, colorMask.get(), alpha);
    // The pictures are drawn last, by the base class, so that they cover the edges of both fills.
    eUINode::draw(dc, area, alpha);
}

// --- eUIBigFrame ------------------------------------------------------------------------

eUIFactory::eUIBigFrame::eUIBigFrame(eUIParallelEffect* screenEffect, eUIArrayArea* parent, bool noFlash,
                                     const ePoint2& pos, const ePoint2& size)
{
    // Has to come first: the frame and the flash take their sizes from getMaxSpace.
    parent->addFloatingCell(this, pos, size, CENTER);
    new eFrame(this, "ui//frame//", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f),
               minus(getMaxSpace(), ePoint2(32.0f, 32.0f)), true);
    eFrame* flash = noFlash ? nullptr : addFlash(this);

    // The steps run one after another: a 0.4 s wait, the unfolding, a 0.3 s wait and the 0.3 s
    // flash. Within the unfolding the stretch takes 0.35 + 0.1 s and the fade 0.4 s, so the frame
    // is fully opaque just before it settles. Effects built with a parent effect join it; only the
    // outermost one is kept in showEffect.
    showEffect = new eUISerialEffect();
    new eUIEmptyEffect(showEffect.get(), 0.4f);
    eUIParallelEffect* unfold = new eUIParallelEffect(showEffect.get());
    eUISerialEffect* stretch = new eUISerialEffect(unfold);
    new eUIResizeEffect(stretch, this, 0.35f, ePoint2(1.0f, 0.0f), ePoint2(1.0f, 1.1f));
    new eUIResizeEffect(stretch, this, 0.1f, ePoint2(1.0f, 1.1f), ePoint2(1.0f, 1.0f));
    new eUIBlendEffect(unfold, this, 0.4f, 0.0f, 1.0f);
    new eUIEmptyEffect(showEffect.get(), 0.3f);
    if (flash)
        (new eUIBlendEffect(showEffect.get(), flash, 0.3f, 0.0f, 0.5f))
            ->setInterpolationType(eUISimpleEffect::LINEAR_PEAK);

    // The flash needs a reset of its own, because the show effect fades in the whole piece and the
    // overlay would otherwise appear with it, ahead of its turn.
    if (flash)
        new eUIBlendEffect(screenEffect, flash, 0.0f, 0.0f, 0.0f);
    new eUIBlendEffect(screenEffect, this, 0.0f, 0.0f, 0.0f);
}

eUIFactory::eUIBigFrame::~eUIBigFrame()
{
    showEffect = nullptr;
}

// --- eUISmallFrameWithText ------------------------------------------------------------------

eUIFactory::eUISmallFrameWithText::eUISmallFrameWithText(eUIParallelEffect* screenEffect, eUIArrayArea* parent,
                                                         const eStringW& caption, bool noFlash, const ePoint2& pos,
                                                         float fontSize, int direction)
{
    // The text is laid out before it joins the tree, because the size of the piece is derived from
    // the space it needs.
    text = new eUITextArea();
    text->setFontSize(fontSize);
    text->setMaxSpace(ePoint2(ORTHO_W - 100.0f, ORTHO_H));
    text->setForceFitInOneLine(true);
    text->setText(caption);

    const ePoint2 needed = text->getSpaceNeeded();
    // A 200 x 30 caption makes a 232 x 54 piece: a full border left and right, 24 units in all
    // above and below.
    const ePoint2 S(needed.x + 32.0f, needed.y + 32.0f - 8.0f);
    const ePoint2 r = divided(S, parent->getMaxSpace());
    // Only (-1, -1) asks for centring. There the parent is also told the space needed, and the
    // cell starts at half of what is left over: a width share of 0.232 starts at 0.384.
    if (pos.x != -1.0f || pos.y != -1.0f)
        parent->addFloatingCell(this, pos, r, CENTER);
    else
    {
        parent->setSpaceNeeded(S);
        parent->addFloatingCell(this, ePoint2(0.5f - 0.5f * r.x, 0.5f - 0.5f * r.y), r, CENTER);
    }

    frame = new eFrame(this, "ui//frame2//", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f),
                       minus(getMaxSpace(), ePoint2(32.0f, 32.0f)), false);
    setRotationDegrees(0.03f);
    eFrame* flash = noFlash ? nullptr : addFlash(this);
    // The caption's line stands in the frame's middle (a text area draws
    // from the top of its cell).
    const float lineShare = S.y > 0.0f ? needed.y / S.y : 1.0f;
    text->setTextAlignment(eUITextArea::CENTER);
    // For a 30 unit line in a 54 unit piece the share is about 0.556 and the top about 0.222,
    // which leaves 12 units above and below.
    addFloatingCell(text.get(), ePoint2(0.0f, 0.5f * (1.0f - lineShare)), ePoint2(1.0f, lineShare), CENTER);

    showEffect = new eUISerialEffect();
    const ePoint2 offScreen(-1.5f * ORTHO_W, 0.0f);
    if (direction >= 1 && direction <= 3)
    {
        // Offsets from the resting place: the piece runs from outside the screen to 30 units past
        // its place in 0.35 s, then returns to zero offset in 0.1 s.
        ePoint2 from, over, back;
        if (direction == 1)
            from = offScreen, over = ePoint2(30.0f, 0.1f), back = ePoint2(30.0f, 0.0f);
        else if (direction == 2)
            from = ePoint2(1.5f * ORTHO_W, 0.0f), over = ePoint2(-30.0f, 0.1f), back = ePoint2(-30.0f, 0.0f);
        else
            from = ePoint2(0.0f, -ORTHO_H), over = ePoint2(0.0f, 30.0f), back = ePoint2(0.0f, 30.0f);
        eUISerialEffect* slide = new eUISerialEffect(showEffect.get());
        new eUIMoveEffect(slide, this, 0.35f, from, over);
        new eUIMoveEffect(slide, this, 0.1f, back, ePoint2(0.0f, 0.0f));
        new eUIEmptyEffect(showEffect.get(), 0.3f);
        if (flash)
            (new eUIBlendEffect(showEffect.get(), flash, 0.3f, 0.0f, 0.5f))
                ->setInterpolationType(eUISimpleEffect::LINEAR_PEAK);
        if (flash)
            new eUIBlendEffect(screenEffect, flash, 1.0f, 0.0f, 0.0f);
        // The reset parks the piece to the left for all three directions; the first slide step
        // then places it at its own starting point.
        new eUIMoveEffect(screenEffect, this, 0.0f, offScreen, offScreen);
    }
    else
        new eUIBlendEffect(screenEffect, this, 0.0f, 0.0f, 0.0f);
}

eUIFactory::eUISmallFrameWithText::~eUISmallFrameWithText()
{
    text = nullptr;
    frame = nullptr;
    showEffect = nullptr;
}

// --- Effects ------------------------------------------------------------------------------

eUIBlendEffect* eUIFactory::createEnlightenmentEffect(eUINode* node, float duration, float blend,
                                                      const eString& imageName, eUIParallelEffect* screenEffect)
{
    eUIImage* image = new eUIImage(createMaterialForDrawProxy(imageName.c_str(), eMaterial::TM_ADDITIVE, false));
    image->setFitToMaxSpace(true);
    // Keeps the picture invisible until the returned effect plays.
    image->setBlendMod(0.0f);
    image->setIgnoreDrawingArea(true);
    node->setBackground(image);
    image->setMaxSpace(node->getMaxSpace());
    if (screenEffect)
        new eUIBlendEffect(screenEffect, image, 0.0f, 0.0f, 0.0f);
    // The effect has no parent, so the caller has to add it to another effect or hold it, as
    // createTextSelectionEffect does by adding it to its own.
    return new eUIBlendEffect(nullptr, image, duration, 0.0f, blend);
}

eUIParallelEffect* eUIFactory::createTextSelectionEffect(eUITextArea* text, eUIParallelEffect* screenEffect,
                                                         const eString& imageName)
{
    eUIParallelEffect* effect = new eUIParallelEffect();
    // The text must already sit in a parent, which receives the highlight as its background.
    // Highlight and growth both take 0.3 s and so finish together.
    effect->addEffect(createEnlightenmentEffect(text->getParent(), 0.3f, 0.5f, imageName, screenEffect));
    new eUIFontSizeEffect(effect, text, 0.3f, 1.0f, 1.035f);
    return effect;
}

eUISerialEffect* eUIFactory::createBouncingEffect(eUINode* node, float time, float scale)
{
    // Both halves start and end at scale 1, so the node returns to its normal size. With time 0.73
    // and scale 1.22 it peaks at 1.22 and then dips to about 0.82, 0.365 s for each half. The
    // scale must not be zero, as its reciprocal is used.
    eUISerialEffect* effect = new eUISerialEffect();
    (new eUIResizeEffect(effect, node, time * 0.5f, ePoint2(1.0f, 1.0f), ePoint2(scale, scale)))
        ->setInterpolationType(eUISimpleEffect::LINEAR_PEAK);
    (new eUIResizeEffect(effect, node, time * 0.5f, ePoint2(1.0f, 1.0f), ePoint2(1.0f / scale, 1.0f / scale)))
        ->setInterpolationType(eUISimpleEffect::LINEAR_PEAK);
    // Grown, the node would be cut by its parent's drawing area.
    node->setIgnoreDrawingArea(true);
    return effect;
}

// --- Info texts and screen placement ----------------------------------------------------------

eUITextArea* eUIFactory::addInfo(eUIArrayArea* area, eUINode* blendMaster, const eStringW& text, int corner,
                                 ePoint2 pos, bool withFrame)
{
    static const ePoint2 kAnchors[6] = {ePoint2(0.92f, 0.905f),  ePoint2(0.5f, 0.925f),   ePoint2(0.075f, 0.925f),
                                        ePoint2(0.075f, 0.075f), ePoint2(0.5f, 0.075f), ePoint2(0.92f, 0.075f)};
    // Any other corner has no anchor of its own: the first one stands in.
    if (corner < 0 || corner > 5)
        corner = 0;
    ePoint2 P = kAnchors[corner];
    // A given pos replaces only the anchor; corner still decides below how the text lies around
    // that point.
    if (pos.x != 0.0f || pos.y != 0.0f)
        P = pos;

    eUITextArea* info = new eUITextArea();
    info->setTextAlignment(eUITextArea::LEFT);
    const ePoint2 space = area->getMaxSpace();
    info->setMaxSpace(space);
    info->setFontSize(0.33f);
    info->setLineSpace(4.0f);
    info->setText(text);
    // Space, font size, line spacing and text are set before measuring, since the placement and
    // the frame both depend on the result.
    const ePoint2 needed = info->getSpaceNeeded();
    const ePoint2 r = divided(needed, space);
    // Left anchors mark the text's left edge at mid-height, centre anchors its middle, and right
    // anchors its bottom right corner. For corner 0, a text of (0.2, 0.1) shares starts at (0.72,
    // 0.805).
    if (corner == 2 || corner == 3)
        P.y -= 0.5f * r.y;
    else if (corner == 1 || corner == 4)
        P = minus(P, times(r, 0.5f));
    else
        P = minus(P, r);

    if (withFrame)
    {
        // The frame starts 11 units left of the text: an 8 unit border and a 3 unit gap. The 6
        // extra units of content repeat that gap on the right, while above and below the border
        // meets the text directly. Dividing by the space turns units into shares.
        eFrame* frame = new eFrame(area, "ui\\frame\\", ePoint2(P.x - 11.0f / space.x, P.y - 8.0f / space.y),
                                   ePoint2(8.0f, 8.0f), ePoint2(needed.x + 6.0f, needed.y), true);
        frame->setBlendMaster(blendMaster);
    }
    area->addFloatingCell(info, P, needed, eUINode::CENTER);
    info->setOutline(false);
    info->setBlendMaster(blendMaster);
    return info;
}

void eUIFactory::setupFullScreen(eUIRoot* root, eUINode* node)
{
    // The size (-1, -1) stands for the whole screen and is not a literal extent.
    root->addNode(node, ePoint2(0.0f, 0.0f), ePoint2(-1.0f, -1.0f));
    node->setAlignment(eUINode::TOP);
}

// Places the node exactly as setupFullScreen does, and so does setup169Screen, so a change there
// reaches all three.
void eUIFactory::setup43Screen(eUIRoot* root, eUINode* node)
{
    setupFullScreen(root, node);
}

void eUIFactory::setup169Screen(eUIRoot* root, eUINode* node)
{
    setupFullScreen(root, node);
}
