/*
 * Stores, clones and samples textures, together with their animated UV transforms and a generated
 * checker bitmap. Each serialize runs the same statements for reading and for writing, so the
 * order of the fields is the archive layout, and the version tests keep older archives readable.
 * Cloning goes through an eCloner, whose type decides whether the bitmap is shared. Sampling reads
 * the wrap flags but neither the filter flag nor the transform.
 */
#include "engine/render/Texture.h"

#include "engine/anim/FloatCtrlActorTimeWrapper.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/AnimServices.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstdint>
#include <cstring>

E_TYPE_IMPL(eTexTransform, eRefCounter, 0x1004, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTexture, eRefCounter, 0x1002, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eTexture::_InstanceCount = 0;
bool eTexture::_InCompileMode = false;

// --- eTexTransform ------------------------------------------------------------------

eTexTransform::eTexTransform() = default;
eTexTransform::~eTexTransform() = default;

void eTexTransform::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << uScale << vScale << uOffset << vOffset;
}

eObject* eTexTransform::clone(eCloner& cloner)
{
    eTexTransform* t = new eTexTransform();
    // Registered before the controllers are cloned, so the cloner already knows the pair while it
    // follows what they refer to.
    cloner.addInstance(this, t);
    t->uScale = cloneFloatCtrl(uScale, cloner);
    t->vScale = cloneFloatCtrl(vScale, cloner);
    t->uOffset = cloneFloatCtrl(uOffset, cloner);
    t->vOffset = cloneFloatCtrl(vOffset, cloner);
    return t;
}

float eTexTransform::getUScale(float t) const
{
    return uScale ? uScale->getValue(t) : 1.0f;
}

float eTexTransform::getVScale(float t) const
{
    return vScale ? vScale->getValue(t) : 1.0f;
}

float eTexTransform::getUOffset(float t) const
{
    return uOffset ? uOffset->getValue(t) : 0.0f;
}

float eTexTransform::getVOffset(float t) const
{
    return vOffset ? vOffset->getValue(t) : 0.0f;
}

// tt must not be null. The offsets come first here, unlike in serialize, where the scales lead.
void texTransformAt(const eTexTransform* tt, float t, float& uOff, float& vOff, float& uScl, float& vScl)
{
    uOff = tt->getUOffset(t);
    vOff = tt->getVOffset(t);
    uScl = tt->getUScale(t);
    vScl = tt->getVScale(t);
}

// --- eTexture -------------------------------------------------------------------------

eTexture::eTexture(eBitmap* b) : flags(FILTER), bitmap(b), extra(0.0f)
{
    ++_InstanceCount;
}

eTexture::eTexture(eTexture& source, eCloner& cloner)
    : eRefCounter(source, cloner), flags(source.flags), extra(source.extra)
{
    // Counted here as well, because the destructor takes one off whichever constructor ran.
    ++_InstanceCount;
    // A default clone shares the source's bitmap; with another type the cloner supplies it. The
    // transform goes through the cloner in both cases.
    if (cloner.isDefaultType())
        bitmap = source.bitmap;
    else
        bitmap = cloner.clone(source.bitmap);
    if (source.texTransform)
        texTransform = cloner.clone(source.texTransform);
}

eTexture::~eTexture()
{
    --_InstanceCount;
}

eObject* eTexture::clone(eCloner& cloner)
{
    return new eTexture(*this, cloner);
}

void eTexture::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << bitmap;
    // Before version 88 the archive holds two repeat switches in place of the flags word. Loading
    // uRepeat 0 and vRepeat 1 gives FILTER | CLAMP_U, that is 5; such a texture comes out filtered
    // and without NO_MIPMAP.
    if (ar.getVersion() < 88)
    {
        int uRepeat = (flags & CLAMP_U) ? 0 : 1, vRepeat = (flags & CLAMP_V) ? 0 : 1;
        ar << uRepeat << vRepeat;
        if (ar.isLoading())
            flags = unsigned(FILTER) | (uRepeat == 0 ? unsigned(CLAMP_U) : 0u) | (vRepeat == 0 ? unsigned(CLAMP_V) : 0u);
    }
    else
        ar << flags;
    ar << texTransform;
    if (ar.getVersion() > 108)
        ar << extra;
    else if (ar.isLoading())
        extra = 0.0f;
}

eString eTexture::toString()
{
    eString s;
    s.printf("0x%08llX ", (unsigned long long)reinterpret_cast<uintptr_t>(this));
    if (bitmap)
        s += bitmap->toString();
    s += (flags & CLAMP_U) ? " CLAMP" : " REPEAT";
    s += " / ";
    s += (flags & CLAMP_V) ? " CLAMP" : " REPEAT";
    return s;
}

void eTexture::setFilterMode(FilterMode m)
{
    if (m == FILTER_LINEAR)
        flags |= FILTER;
    else
        flags &= ~unsigned(FILTER);
}

void eTexture::disableMipmap()
{
    // The flag belongs to this texture, but the bitmap is told directly, so other textures sharing
    // it are affected too.
    flags |= NO_MIPMAP;
    if (bitmap)
        bitmap->disableMipmaps(true);
}

void eTexture::unload()
{
    if (bitmap)
        bitmap->unload();
}

namespace {
int floorSat(float f)
{
    if (f != f)
        return 0;
    f = std::floor(f);
    if (f >= 2147483647.0f)
        return 2147483647;
    if (f <= -2147483648.0f)
        return -2147483647 - 1;
    return int(f);
}
} // namespace

// Blends four neighbouring texels with 11-bit weights; white without a bitmap. There is no
// half-texel shift: at width 4, u = 0.25 is exactly texel 1, and u = 0.375 gives fx 1.5, an equal
// mix of texels 1 and 2.
eColor4ub eTexture::getTexelBilinear(float u, float v) const
{
    if (!bitmap)
        return eColor4ub{255, 255, 255, 255};
    float fx = u * float(bitmap->width), fy = v * float(bitmap->height);
    int x0 = floorSat(fx), y0 = floorSat(fy);
    int wx = int(2048.0f * (fx - float(x0))), wy = int(2048.0f * (fy - float(y0)));
    if (wx < 0 || wx > 2048)
        wx = 0;
    if (wy < 0 || wy > 2048)
        wy = 0;
    bool wrapX = !(flags & CLAMP_U), wrapY = !(flags & CLAMP_V);
    eColor4ub p00 = bitmap->getPixel(x0, y0, wrapX, wrapY);
    eColor4ub p01 = bitmap->getPixel(x0, y0 + 1, wrapX, wrapY);
    eColor4ub p10 = bitmap->getPixel(x0 + 1, y0, wrapX, wrapY);
    eColor4ub p11 = bitmap->getPixel(x0 + 1, y0 + 1, wrapX, wrapY);
    // The channels are read as consecutive bytes from r, so eColor4ub must keep its four members
    // adjacent, in this order.
    const unsigned char* a = &p00.r;
    const unsigned char* b = &p01.r;
    const unsigned char* c = &p10.r;
    const unsigned char* d = &p11.r;
    unsigned char out[4];
    for (int k = 0; k < 4; ++k)
    {
        long long left = (long long)a[k] * (2048 - wy) + (long long)b[k] * wy;
        long long right = (long long)c[k] * (2048 - wy) + (long long)d[k] * wy;
        // Both passes have weights summing to 2048, so the result carries a factor of 2^22.
        // Columns of 0 and 255 with wx 1024 give 127.5, cut to 127.
        out[k] = static_cast<unsigned char>((left * (2048 - wx) + right * wx) >> 22);
    }
    return eColor4ub{out[0], out[1], out[2], out[3]};
}

// --- eCheckerboard --------------------------------------------------------------------

eCheckerboard::eCheckerboard(int w, int h, int cellWidth, int cellHeight, BitmapFormat f, unsigned int colourA,
                             unsigned int colourB)
    : eBitmap(w, h, f)
{
    auto bytesOf = [](unsigned int c, unsigned char out[4]) {
        putLE32(out, c);
    };
    // The cell sizes are divisors below, so they must be at least 1.
    if (cellWidth <= 0)
        cellWidth = 1;
    if (cellHeight <= 0)
        cellHeight = 1;
    unsigned char a[4], b[4];
    bytesOf(colourA, a);
    bytesOf(colourB, b);
    if (!image)
        return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Cells alternate by the parity of their column and row: with 8 x 8 cells, pixel (9,
            // 3) lies in column 1, row 0 and takes colourB, while (9, 9) takes colourA.
            bool odd = (((y / cellHeight) ^ (x / cellWidth)) & 1) != 0;
            long long i = (long long)y * w + x;
            if (f == RGBA8 || f == RGBX8)
                std::memcpy(image + 4 * i, odd ? b : a, 4);
            else if (f == PAL8_RGBA8 || f == PAL8_RGBX8)
                image[i] = odd ? 2 : 1;
        }
    if ((f == PAL8_RGBA8 || f == PAL8_RGBX8) && palette)
    {
        // Entries 1 and 2, at bytes 4 and 8, are the indices written above; the rest stay white.
        std::memset(palette, 255, PALETTE_SIZE);
        std::memcpy(palette + 4, a, 4);
        std::memcpy(palette + 8, b, 4);
    }
}
