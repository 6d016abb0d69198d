#include "engine/render/TextField.h"

#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"

E_TYPE_IMPL(eTextField, eGeometry, 0x22111131, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

namespace
{
const int kDefaultLetters = 40;

uint8_t colourByte(float v)
{
    // Times 255, truncated towards zero, as the letters' colours are sent.
    return uint8_t(int(v * 255.0f));
}
} // namespace

eTextField::eTextField() : eTextField(kDefaultLetters) {}

eTextField::eTextField(int capacity)
    : size(1.0f), originX(0.0f), originY(0.0f), maxLetters(capacity > 0 ? capacity : 0), font(theTextFont.get()),
      letterCount(0), currentBuffer(0)
{
    const int n = 4 * maxLetters;
    colors = new ePoint4[n];
    positions = new ePoint4[n];
    texCoords = new ePoint2[n];
    for (int i = 0; i < n; ++i)
    {
        colors[i] = ePoint4(1, 1, 1, 1);
        positions[i] = ePoint4(1, 1, 1, 1);
        texCoords[i] = ePoint2(1, 1);
    }
    setMaterial(theTextFont.get());
    flags = (flags & ~unsigned(DRAW_PASSES)) | D2 | MANUAL_DRAW_PASS | BOX_STATIC;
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
    letterCount = n < maxLetters ? n : maxLetters;
    if (letterCount > 0)
        font->drawString(positions, texCoords, newText, originX, originY, size, 0, slanted, letterCount);
    text = eStringW(newText);
}

void eTextField::setText(const char* newText, bool slanted)
{
    eStringW wide(newText);
    setText(wide.c_str(), slanted);
}

void eTextField::setColor(ePoint4 colour, int n)
{
    if (n < 0 || n > maxLetters)
        n = maxLetters;
    for (int i = 0; i < 4 * n; ++i)
        colors[i] = colour;
}

void eTextField::setLetterColor(int i, ePoint4 colour)
{
    if (i < 0 || i >= letterCount)
        return;
    for (int k = 0; k < 4; ++k)
        colors[4 * i + k] = colour;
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
        for (int k = 0; k < 4; ++k)
            if (colourByte(colors[4 * letter + k].w) != 0)
                return false;
        return true;
    };
    int shown = 0;
    for (int l = 0; l < letterCount; ++l)
        shown += hidden(l) ? 0 : 1;
    if (shown == 0)
        return;
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, uint32_t(4 * shown));
    for (int l = 0; l < letterCount; ++l)
    {
        if (hidden(l))
            continue;
        for (int i = 4 * l; i < 4 * l + 4; ++i)
        {
            gfxPosition3f32(positions[i].x, positions[i].y, positions[i].z);
            gfxColor4u8(colourByte(colors[i].x), colourByte(colors[i].y), colourByte(colors[i].z),
                        colourByte(colors[i].w));
            gfxTexCoord2f32(texCoords[i].x, texCoords[i].y);
        }
    }
    gfxEnd();
}
