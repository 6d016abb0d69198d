/*
 * Keeps one line of text as four vertices per letter and sends the visible letters to the graphics
 * processor as quads. setText has the font fill the position and texture-coordinate arrays, the
 * colour setters write a parallel array, and innerDraw reads all three by the same index, letter l
 * owning entries 4l to 4l + 3. Changing the text leaves the colours alone, so they belong to
 * letter slots rather than to characters. While the text-bounds log is open, innerDraw also has
 * recordBounds report the box of the letters.
 */
#include "engine/render/TextField.h"

#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/TextBounds.h"

#include <algorithm>
#include <cmath>

E_TYPE_IMPL(eTextField, eGeometry, 0x22111131, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

namespace
{
const int kDefaultLetters = 40;

// 0.5 gives 127.5 and so 127. Nothing is clamped, so components must lie in 0..1.
uint8_t colourByte(float v)
{
    // Times 255, truncated towards zero, as the letters' colours are sent.
    return uint8_t(int(v * 255.0f));
}
} // namespace

eTextField::eTextField() : eTextField(kDefaultLetters) {}

// A negative capacity becomes 0, which leaves empty arrays and a field that draws no letters.
eTextField::eTextField(int capacity)
    : size(1.0f), originX(0.0f), originY(0.0f), maxLetters(capacity > 0 ? capacity : 0), font(theTextFont.get()),
      letterCount(0), currentBuffer(0)
{
    const int n = 4 * maxLetters;
    colors = new ePoint4[n];
    positions = new ePoint4[n];
    texCoords = new ePoint2[n];
    // Slots start opaque white, so text shows without a call to setColor.
    for (int i = 0; i < n; ++i)
    {
        colors[i] = ePoint4(1, 1, 1, 1);
        positions[i] = ePoint4(1, 1, 1, 1);
        texCoords[i] = ePoint2(1, 1);
    }
    setMaterial(theTextFont.get());
    flags = (flags & ~unsigned(DRAW_PASSES)) | D2 | MANUAL_DRAW_PASS | BOX_STATIC;
    // The bound is a fixed sphere of radius 512 and marked static, so it does not follow the text
    // or its size.
    setSphBound(eSphere(ePoint3(0, 0, 0), 512.0f));
    setSphBoundStatic(true);
}

eTextField::~eTextField()
{
    deleteDList();
    delete[] colors;
    delete[] positions;
    delete[] texCoords;
}

void eTextField::setText(const char16_t* newText, bool slanted)
{
    currentBuffer ^= 1;
    if (!font)
        font = theTextFont;
    int n = font ? font->getTextLength(newText) : 0;
    // The cap keeps the font within the arrays: 50 letters in a field of 40 give letterCount 40
    // and 160 vertices.
    letterCount = n < maxLetters ? n : maxLetters;
    if (letterCount > 0)
        font->drawString(positions, texCoords, newText, originX, originY, size, 0, slanted, letterCount);
    text = font ? font->shownText(newText) : eStringW(newText);
}

void eTextField::setText(const char* newText, bool slanted)
{
    eStringW wide(newText);
    setText(wide.c_str(), slanted);
}

void eTextField::setColor(ePoint4 colour, int n)
{
    // An n out of range means every slot, including those past the current text, so the colour
    // also holds for a longer text set later. With n = 3 the vertices 0 to 11 change.
    if (n < 0 || n > maxLetters)
        n = maxLetters;
    for (int i = 0; i < 4 * n; ++i)
        colors[i] = colour;
}

void eTextField::setLetterColor(int i, ePoint4 colour)
{
    // The limit is the current letter count, not the capacity, so setText has to come first.
    if (i < 0 || i >= letterCount)
        return;
    for (int k = 0; k < 4; ++k)
        colors[4 * i + k] = colour;
}

// For the text-bounds log: a field drawn in the 2-D overlay reports the box
// of its shown letters on the screen.
void eTextField::recordBounds(eDrawContext* dc) const
{
    if (!dc || !eDrawContext::_Hooks.isInOrthoNode || !eDrawContext::_Hooks.isInOrthoNode())
        return;
    const eMatrix4& m = dc->modelview.getTop();
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, tallest = 0.0f, alpha = 0.0f;
    bool any = false;
    for (int l = 0; l < letterCount; ++l)
    {
        float opacity = 0.0f;
        for (int k = 0; k < 4; ++k)
            opacity = std::max(opacity, colors[4 * l + k].w);
        if (opacity <= 0.0f)
            continue;
        ePoint3 corner[4];
        for (int k = 0; k < 4; ++k)
        {
            const ePoint4& p = positions[4 * l + k];
            // The overlay's transform ends in the unit cube (y up): back
            // to the overlay's units, y down, as 2-D text is measured.
            ePoint3 c;
            m.xform43(c, ePoint3(p.x, p.y, p.z));
            // Maps -1..1 to the screen: x = 0 lands at half of ORTHO_W, and y = 1 lands at 0, the
            // top edge.
            corner[k] = ePoint3((c.x + 1.0f) * 0.5f * ORTHO_W, (1.0f - c.y) * 0.5f * ORTHO_H, c.z);
        }
        for (const ePoint3& c : corner)
        {
            // The first corner seeds the box; starting from the initial zeros would stretch it to
            // the screen's origin.
            x0 = any ? std::min(x0, c.x) : c.x;
            y0 = any ? std::min(y0, c.y) : c.y;
            x1 = any ? std::max(x1, c.x) : c.x;
            y1 = any ? std::max(y1, c.y) : c.y;
            any = true;
        }
        // Corners 0 and 3 are the top-left and bottom-left, so their distance in y is the letter's
        // height.
        tallest = std::max(tallest, std::fabs(corner[3].y - corner[0].y));
        alpha = std::max(alpha, opacity);
    }
    if (any)
        textBoundsRecord(text.c_str(), x0, y0, x1, y1, tallest, alpha);
}

void eTextField::innerDraw(eDrawContext* dc)
{
    eNode::innerDraw(dc);
    if (!font)
        font = theTextFont;
    dc->setMaterial(font.get(), 0);
    dc->syncTransform();
    if (letterCount <= 0)
        return;
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    // A letter whose four corners are fully transparent is not drawn: the
    // font's material keeps the glyph's own alpha, so a letter made
    // transparent (one not yet written, one faded out) would still show.
    auto hidden = [this](int letter) {
        // Tests the byte that will be sent rather than the float: an alpha of 0.003 gives 0.765,
        // becomes 0 and counts as hidden.
        for (int k = 0; k < 4; ++k)
            if (colourByte(colors[4 * letter + k].w) != 0)
                return false;
        return true;
    };
    // gfxBegin needs the vertex count in advance, hence a counting pass. Both passes must use the
    // same test: 10 letters with 3 hidden announce 28 vertices, and exactly 28 must follow.
    int shown = 0;
    for (int l = 0; l < letterCount; ++l)
        shown += hidden(l) ? 0 : 1;
    if (shown == 0)
        return;
    if (textBoundsOn())
        recordBounds(dc);
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, uint32_t(4 * shown));
    for (int l = 0; l < letterCount; ++l)
    {
        if (hidden(l))
            continue;
        for (int i = 4 * l; i < 4 * l + 4; ++i)
        {
            // Position, colour, texture coordinate is the order in which the descriptors above lay
            // out a vertex.
            gfxPosition3f32(positions[i].x, positions[i].y, positions[i].z);
            gfxColor4u8(colourByte(colors[i].x), colourByte(colors[i].y), colourByte(colors[i].z),
                        colourByte(colors[i].w));
            gfxTexCoord2f32(texCoords[i].x, texCoords[i].y);
        }
    }
    gfxEnd();
}
