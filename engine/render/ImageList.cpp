/*
 * Reads list files into arrays of shared frame bitmaps and plays them by time, either as one
 * bitmap that answers with its current frame or as a row of ready materials. Both forms get their
 * frames from loadBitmaps, which fetches each image through the resource cache, so a repeated
 * image costs references and not copies. Bitmap playback reads the draw context's clock, and
 * restart moves its zero point to the present. Material playback takes the frame time from the
 * caller instead, and its materials are made by eIfl::upload, which does nothing without a current
 * draw context.
 */
#include "engine/render/ImageList.h"

#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/TextFileReader.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/MaterialState.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstring>
#include <strings.h>

E_TYPE_IMPL(eIflBitmap, eBitmap, 0x10012217, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eIfl, eRefCounter, 0x6060116, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{
// The most references a counted object's 14-bit count holds.
const int kMaxSharedRefs = 0x3FFF;

// The length test keeps s + n - 4 inside the text. The text must end at n, because strcasecmp
// compares up to the terminator.
bool endsWithIfl(const char* s, size_t n)
{
    return n >= 4 && strcasecmp(s + n - 4, ".ifl") == 0;
}
} // namespace


// The last separator of either kind decides. A name without one leaves cut at -1 and gives an
// empty folder, so frame names are then used as written.
eString extractPath(const eString& name)
{
    const char* s = name.c_str();
    int cut = -1;
    for (int i = 0; s[i]; ++i)
        if (s[i] == '\\' || s[i] == '/')
            cut = i;
    return cut < 0 ? eString("") : name.left(cut + 1);
}

// ---------------------------------------------------------------------------
// eIflBitmap

eIflBitmap::eIflBitmap() : startTime(0), startFrame(0), speed(1) {}

eIflBitmap::eIflBitmap(const eString& n) : startTime(0), startFrame(0), speed(1)
{
    setName(n);
    loadBitmaps(frames, n);
}

eIflBitmap::eIflBitmap(eIflBitmap& source, eCloner& cloner)
    : eBitmap(source, cloner), startTime(source.startTime), startFrame(source.startFrame), speed(source.speed)
{
    // The copy takes one more reference to each frame bitmap instead of cloning it; only the
    // timing is its own.
    frames.grow(source.frames.count);
    for (eRef<eBitmap>& f : source.frames)
        frames.add(f);
}

eIflBitmap::~eIflBitmap()
{
    frames.empty();
}

eObject* eIflBitmap::clone(eCloner& cloner)
{
    return new eIflBitmap(*this, cloner);
}

// Appends to out without clearing it, and the frame limit counts what is already there.
void eIflBitmap::loadBitmaps(eArray<eRef<eBitmap>>& out, const eString& name)
{
    const eString dir = extractPath(name);
    eTextFileReader reader(name, false);
    char line[1024];
    while (reader.getLine(line, sizeof line))
    {
        // "#" starts a comment as ";" does.
        if (char* hash = std::strchr(line, '#'))
            *hash = 0;
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
            line[--n] = 0;
        if (n == 0)
            continue;
        // Trailing digits are the repeat count; the character before them
        // ends the name.
        size_t d = n;
        while (d > 0 && line[d - 1] >= '0' && line[d - 1] <= '9')
            --d;
        // A line without digits counts once. In "fire.tga 12" d stops at the 1, so end falls on
        // the space, the name becomes "fire.tga" and the count 12.
        long count = 1;
        if (d < n)
        {
            count = 0;
            // The sum stops growing once it passes 100000, so a long run of digits cannot
            // overflow; the value is still far above IFL_MAX_FRAMES and is refused below.
            for (size_t i = d; i < n; ++i)
                count = count > 100000 ? count : count * 10 + (line[i] - '0');
            const size_t end = d > 0 ? d - 1 : 0;
            line[end] = 0;
            n = end;
            while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
                line[--n] = 0;
        }
        // Tested after the repeat count is cut off, so "other.ifl 3" is caught as well.
        if (endsWithIfl(line, n))
        {
            cerrorf("%s: .ifl in .ifl not allowed.", name.c_str());
            continue;
        }
        // A count of 0 drops the entry before its image is loaded. A line of digits alone ends up
        // here with an empty name.
        if (count < 1 || n == 0)
            continue;
        eString path = dir;
        path += line;
        // Frames share the cache's bitmaps.
        eRef<eBitmap> b = theFactory_getBitmap(path);
        if (!b)
            continue;
        // Every frame holds a reference to its shared bitmap, whose count has
        // room for some thousands: a huge repeat count must not wrap it.
        if (count > IFL_MAX_FRAMES - out.count)
            errorf("%s: too many frames (max %i).", name.c_str(), int(IFL_MAX_FRAMES));
        // The frames of every list share the bitmap, and its count has 14
        // bits: lists repeating one image thousands of times in all would
        // wrap it, and a later release would free the image still in use.
        if (count > long(kMaxSharedRefs) - b->getRefCount())
            errorf("%s: %s is used too often (max %i references).", name.c_str(), path.c_str(),
                   int(kMaxSharedRefs));
        for (long i = 0; i < count; ++i)
            out.add(b);
    }
    if (out.count == 0)
        errorf("%s: list is empty.", name.c_str());
}

bool eIflBitmap::isValid()
{
    for (eRef<eBitmap>& f : frames)
        if (!f->isValid())
            return false;
    return true;
}

void eIflBitmap::restart()
{
    startTime = eDrawContext::_Current ? eDrawContext::_Current->texAnimTime : 0.0f;
}

// Takes over the frames only; the timing fields keep their values. A null source or one that is no
// image list leaves this list empty.
void eIflBitmap::copyFrom(const eBitmap* source)
{
    frames.empty();
    if (!source || !source->instanceOf(&eIflBitmap::_TypeInfo))
        return;
    const eIflBitmap* s = static_cast<const eIflBitmap*>(source);
    frames.grow(s->frames.count);
    for (int i = 0; i < s->frames.count; ++i)
        frames.add(s->frames[i]);
}

void eIflBitmap::upload()
{
    for (eRef<eBitmap>& f : frames)
        f->upload();
}

void eIflBitmap::unload()
{
    for (eRef<eBitmap>& f : frames)
        f->unload();
}

eBitmap* eIflBitmap::getSubBitmap(eDrawContext* dc)
{
    // An empty list answers with itself, so the caller still gets a bitmap.
    if (frames.count == 0)
        return this;
    const float now = dc ? dc->texAnimTime : 0.0f;
    // With startFrame 2, speed 10, startTime 1 and a clock of 1.5 the position is 2 + 10 * 0.5 =
    // 7, before it is brought into the range of the frame count.
    float t = inRangeTime(startFrame + speed * (now - startTime), float(frames.count));
    int i = std::isfinite(t) ? int(t) : 0;
    // Rounding can land a remainder on the length itself.
    if (i < 0 || i >= frames.count)
        i = 0;
    return frames[i];
}

// ---------------------------------------------------------------------------
// eIfl

eIfl::eIfl() = default;

eIfl::~eIfl()
{
    materials.empty();
}

// Adds to the materials already present, so a second call lengthens the sequence. All the new
// materials are given the same state object.
void eIfl::upload(const char* name, eMaterial::TranspMode mode, bool alphaTest, eMaterialState* state,
                  eTexture::WrapMode wrapU, eTexture::WrapMode wrapV, bool dynamic)
{
    if (!eDrawContext::_Current)
        return;
    eArray<eRef<eBitmap>> frameList;
    eIflBitmap::loadBitmaps(frameList, eString(name));
    for (eRef<eBitmap>& b : frameList)
    {
        if (dynamic)
            b->enableDynamicUsage();
        eTexture* tex = new eTexture(b);
        // Only the value 0 clamps; every other wrap mode passed in becomes REPEAT.
        tex->setWrapU(wrapU == 0 ? eTexture::CLAMP : eTexture::REPEAT);
        tex->setWrapV(wrapV == 0 ? eTexture::CLAMP : eTexture::REPEAT);
        eMaterial* m = new eMaterial(tex);
        m->setTranspMode(mode);
        if (alphaTest)
            m->flags |= eMaterial::ALPHA_TEST;
        else
            m->flags &= ~unsigned(eMaterial::ALPHA_TEST);
        m->flags |= eMaterial::TWO_SIDED;
        m->setMaterialState(state);
        materials.add(eRef<eMaterial>(m));
        m->upload();
    }
}

eMaterial* eIfl::getMaterialByTime(float t)
{
    if (materials.count == 0)
        return nullptr;
    // Negative, infinite and NaN times select the first material. Others wrap round: with 4
    // materials, 9.7 is cut to 9 and 9 % 4 gives index 1.
    long long i = std::isfinite(t) && t > 0.0f ? (long long)t : 0;
    return materials[int(i % materials.count)];
}

void eIfl::setMaterialToMesh(eTriMesh* mesh, float t)
{
    if (mesh)
        mesh->setMaterial(getMaterialByTime(t));
}
