/*
 * Keeps an editable RGBA layer whose colours come from a dirt image and the body image, and whose
 * alpha the brush lowers. begin makes the source, layer and colour bitmaps in one size and
 * registers for the customiser's callback. That callback adds the layer to the material once and
 * recomputes the colours into dirtColorBitmap. They reach the layer only through advanceDirt,
 * which copies them in portions tracked by dirtClock and copyPosition.
 */
#include "game/care/LayerTextureModifier.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "game/custom/Customizator.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <strings.h>

E_TYPE_IMPL(eLayerTextureModifier, Gadget, 0x3cc2770, TYPE_CLASS, &eLayerTextureModifier::handler, nullptr, 0)

namespace
{
const char* const kBodyMeshName = "Rivuz / new_body";

int clampByte(float v)
{
    // Truncated toward zero, then kept to a byte.
    const int i = eFloatToInt(v);
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

float luma(const unsigned char* c)
{
    // The weights add up to 1, so a grey pixel's luma is its own value and the result stays within
    // 0 to 255.
    return 0.299f * float(c[0]) + 0.587f * float(c[1]) + 0.114f * float(c[2]);
}
} // namespace

eLayerTextureModifier::eLayerTextureModifier()
    : power(6.0f), range(5.0f), dirtLevel(0.0f), dirtClock(30.0f), copyPosition(0), customiser(nullptr),
      initialised(false)
{
}

eLayerTextureModifier::~eLayerTextureModifier()
{
    // Compared first, so that a callback registered by another object is left in place.
    if (customiser && customiser->controller.preUploadCallback == this)
        customiser->controller.preUploadCallback = nullptr;
}

int eLayerTextureModifier::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eLayerTextureModifier::getModifiedBitmap>(e, "getModifiedBitmap", &_TypeInfo);
        e->enumAutoSProp3("textureName", int(offsetof(eLayerTextureModifier, textureName)), "");
        e->enumAutoSProp3("meshToMap", int(offsetof(eLayerTextureModifier, meshToMap)), "");
        enumMethod<&eLayerTextureModifier::modifyTexture>(e, "modifyTexture", &_TypeInfo);
        enumMethod<&eLayerTextureModifier::getAlphaPercent>(e, "getAlphaPercent", &_TypeInfo);
        enumMethod<&eLayerTextureModifier::clearAlpha>(e, "clearAlpha", &_TypeInfo);
        e->enumAutoFProp3("power", int(offsetof(eLayerTextureModifier, power)), 6.0f);
        e->enumAutoFProp3("range", int(offsetof(eLayerTextureModifier, range)), 5.0f);
        enumMethod<&eLayerTextureModifier::enableMap>(e, "enableMap", &_TypeInfo);
        enumMethod<&eLayerTextureModifier::updateDirt>(e, "updateDirt", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eLayerTextureModifier::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eRef<eBitmap> file = theFactory_getBitmap(textureName);
    if (!file)
        error("Texture '%s' not found.", textureName.c_str());
    {
        eCloner cloner;
        // Cloned so that the conversion below changes a private copy and not the factory's bitmap.
        sourceBitmap = static_cast<eBitmap*>(cloner.cloneObject(file.get()));
    }
    // The pixel loops step four bytes at a time and take the fourth as alpha, so they depend on
    // this format.
    sourceBitmap->convertTo(eBitmap::RGBA8);
    {
        eCloner cloner;
        // The layer starts with the source's colours and alpha. sourceBitmap itself is not painted
        // on, so each recolouring starts again from the same dirt.
        layerBitmap = static_cast<eBitmap*>(cloner.cloneObject(sourceBitmap.get()));
    }
    layerBitmap->disableMipmaps(true);
    layerTexture = new eTexture(layerBitmap.get());
    layerTexture->flags |= eTexture::NO_MIPMAP;
    dirtColorBitmap = new eBitmap(sourceBitmap->getWidth(), sourceBitmap->getHeight(), sourceBitmap->getFormat());
    dirtColorBitmap->enableDynamicUsage();

    Gadget* c = findGadget(s, &eCustomizator::_TypeInfo);
    if (!c)
        error("Need eCustomizator...");
    customiser = static_cast<eCustomizator*>(c);

    meshes.empty();
    eArray<eNode*> found;
    if (a)
        collectNodesByNameStartsWith(found, a, meshToMap, &eTriMesh::_TypeInfo);
    if (found.count == 0)
        error("mesh '%s' not found.", meshToMap.c_str());
    for (int i = 0; i < found.count; ++i)
        meshes.add(eRef<eTriMesh>(static_cast<eTriMesh*>(found[i])));
    // The layer goes into the first mesh's material, so only that one is checked. Another mesh
    // shows the layer only if it shares this material.
    eMaterial* m = meshes[0]->getMaterial();
    if (!m)
        error("no material at mesh '%s'.", meshToMap.c_str());
    if (m->getNumMaps() == 0)
        error("material has no maps (at local mesh '%s').", meshToMap.c_str());
    layerBitmap->enableDynamicUsage();
    // Every final customisation of this actor recolours the dirt.
    customiser->controller.preUploadCallback = this;
}

void eLayerTextureModifier::end(Actor* a, State* s)
{
    if (customiser && customiser->controller.preUploadCallback == this)
        customiser->controller.preUploadCallback = nullptr;
    Gadget::end(a, s);
}

void eLayerTextureModifier::restart()
{
    dirtLevel = 0.0f;
    // A full period, so the next advanceDirt reaches the end of the layer in a single call.
    dirtClock = 30.0f;
    copyPosition = 0;
}

void eLayerTextureModifier::preUploadTextures()
{
    if (!initialised)
        initialize();
    if (theGlobalSettings.isDebugFX())
    {
        eString name = actor ? static_cast<eNode*>(static_cast<ScriptInstance*>(actor))->getFullName() : eString();
        dcolorGreen();
        dprintf("eLayerTextureModifier::preUploadTextures(): \"%s\"\n", name.c_str());
        dcolorNormal();
    }
    makeDirtTexture(customiser.get());
}

void eLayerTextureModifier::initialize()
{
    // Set before any work and not cleared by begin or restart. A second pass would add the layer
    // map and another coordinate set again.
    initialised = true;
    if (meshes.count == 0)
        return;
    eMaterial* m = meshes[0]->getMaterial();
    if (m)
    {
        eShaderData* sd = m->getShaderData();
        const bool rim =
            sd && sd->desc && strcasecmp(sd->desc->name.c_str(), "EnvRimLighting") == 0 && m->getNumMaps() >= 2;
        if (rim)
        {
            // The rim-lighting map stays last.
            const int n = m->getNumMaps();
            // With three maps the count grows to four, the map in slot 2 moves to slot 3 and the
            // layer takes slot 2. The reference holds that map while the slots change.
            eRef<eTexture> last = m->getMap(n - 1);
            m->setNumMaps(n + 1);
            m->maps[n] = last;
            m->maps[n - 1] = layerTexture;
        }
        else
            m->addMap(layerTexture.get());
    }
    for (int i = 0; i < meshes.count; ++i)
    {
        eTriMesh* mesh = meshes[i].get();
        eGeoSet* g = mesh->getGeoSet();
        if (!g)
            continue;
        eCloner cloner;
        // The extra coordinate set goes into a clone, so other users of the same geometry keep
        // theirs unchanged.
        eRef<eGeoSet> copy = static_cast<eGeoSet*>(cloner.cloneObject(g));
        const int sets = copy->getNumTexCoordArrays();
        if ((sets == 1 || sets == 2) && copy->getTexCoordArray(0))
        {
            // The layer uses the body's mapping.
            eCloner arrays;
            eRef<eTexCoordArray> first = static_cast<eTexCoordArray*>(arrays.cloneObject(copy->getTexCoordArray(0)));
            // The new set is appended: with one set present it gets index 1, with two it gets
            // index 2. Geometry with any other number keeps its sets as they are.
            copy->setNumTexCoordArrays(sets + 1);
            copy->setTexCoordArray(sets, first.get());
        }
        // The display list belongs to the old geometry, so it is dropped before the swap and
        // compiled again from the copy.
        mesh->deleteDList();
        mesh->setGeoSet(copy.get());
        mesh->compileDList();
    }
}

void eLayerTextureModifier::makeDirtTexture(eCustomizator* c)
{
    if (!layerBitmap || !sourceBitmap || !dirtColorBitmap)
        return;
    const int w = layerBitmap->getWidth(), h = layerBitmap->getHeight();
    eBitmap* bodyImage = c ? c->getBitmapForMesh(eString(kBodyMeshName)) : nullptr;
    if (!bodyImage)
        error("Body mesh '%s' (or its texture) not found.", kBodyMeshName);
    eRef<eBitmap> body;
    {
        eCloner cloner;
        // Converting and scaling happen on a clone, so the customiser's own image keeps its size
        // and format.
        body = static_cast<eBitmap*>(cloner.cloneObject(bodyImage));
    }
    if (body->getFormat() != eBitmap::RGBA8)
        body->convertTo(eBitmap::RGBA8);
    // Brought to the layer's size so that one index addresses the matching pixel in the body, the
    // dirt and the output.
    body->scale(w, h, nullptr);
    // The loop below walks raw bytes with no bounds test, so format, size and image have to hold
    // here.
    if (body->getFormat() != eBitmap::RGBA8 || body->getWidth() != w || body->getHeight() != h || !body->getImage())
        error("Body mesh '%s': its texture cannot be read.", kBodyMeshName);

    dirtColorBitmap->beginEdit();
    const unsigned char* src = sourceBitmap->getImage();
    const unsigned char* bp = body->getImage();
    unsigned char* out = dirtColorBitmap->getImage();
    const long long n = (long long)w * h;
    for (long long i = 0; i < n; ++i)
        calculateDirtColor(src + 4 * i, bp + 4 * i, out + 4 * i);
    dirtColorBitmap->endEdit();
    // A full period and position 0 make the next advanceDirt carry the new colours over the whole
    // layer, clearing its alpha as well.
    dirtClock = 30.0f;
    copyPosition = 0;
}

void eLayerTextureModifier::calculateDirtColor(const unsigned char* dirt, const unsigned char* body,
                                               unsigned char* out)
{
    const float yd = luma(dirt), yb = luma(body);
    // The two colour differences hold the hue. They are taken before the brightness moves and
    // added back to the new one.
    const float u = 0.492f * (float(dirt[2]) - yd);
    const float v = 0.877f * (float(dirt[0]) - yd);
    float y = yd;
    if (std::fabs(yd - yb) < 60.0f)
    {
        // Dirt close to the body's brightness goes 60 darker over a bright body and 60 lighter
        // otherwise: dirt at 100 over a body at 90 becomes about 160. A body above 128 means yd is
        // above 68 here, so the candidate stays above 8; otherwise yd is below 188 and the
        // candidate below 248.
        const float candidate = yb > 128.0f ? yd - 60.0f : yd + 60.0f;
        if (candidate >= 0.0f && candidate <= 255.0f)
            y = candidate;
    }
    out[0] = (unsigned char)clampByte(y + 1.14f * v);
    out[1] = (unsigned char)clampByte(y - 0.395f * u - 0.581f * v);
    out[2] = (unsigned char)clampByte(y + 2.032f * u);
    out[3] = 0;
}

void eLayerTextureModifier::updateDirt()
{
    const float delta = actor ? static_cast<ePivot*>(static_cast<ScriptInstance*>(actor))->getAnimate()->getDelta() : 0.0f;
    advanceDirt(delta);
}

void eLayerTextureModifier::advanceDirt(float frames)
{
    if (!layerBitmap || !dirtColorBitmap)
        return;
    dirtClock += frames;
    const int w = layerBitmap->getWidth(), h = layerBitmap->getHeight();
    if (theGlobalSettings.isDebugFX())
        dprintf("DIRT LEVEL %f w = %i h = %i\n", double(dirtLevel), w, h);
    const long long total = (long long)w * h;
    // This is the pixel index to reach, not the number to copy. On a 256 by 256 layer a clock of
    // 15 gives 32768, and the loop runs there from copyPosition.
    const float due = dirtClock * float(w) * float(h) / 30.0f;
    long long n = due >= float(total) ? total : due <= 0.0f ? 0 : (long long)due;
    layerBitmap->beginEdit();
    unsigned char* dst = layerBitmap->getImage();
    const unsigned char* src = dirtColorBitmap->getImage();
    for (long long i = copyPosition; i < n; ++i)
    {
        dst[4 * i] = src[4 * i];
        dst[4 * i + 1] = src[4 * i + 1];
        dst[4 * i + 2] = src[4 * i + 2];
        dst[4 * i + 3] = 0;
    }
    // A finished pass starts over at pixel 0. The clock cannot pass 30 without n reaching total,
    // so the position is already back at 0 when the clock wraps below.
    copyPosition = n >= total ? 0 : int(n);
    layerBitmap->makeAllDirty();
    layerBitmap->endEdit();
    if (dirtClock > 30.0f)
    {
        // Rises by a hundredth each time the clock passes 30, until it reaches 0.99.
        if (dirtLevel < 0.99f)
            dirtLevel += 0.01f;
        // Keeps the overshoot, so 31.5 becomes 1.5 and no time is lost between passes.
        dirtClock = std::fmod(dirtClock, 30.0f);
    }
}

eBitmap* eLayerTextureModifier::getModifiedBitmap()
{
    // This is the layer itself and not a copy, so edits by the caller show on the horse. The
    // modifier keeps its own reference.
    return layerBitmap.get();
}

float eLayerTextureModifier::brush(eBitmap* b, ePoint2 uv, float power, float range)
{
    // A brush of no size touches nothing (and would divide by zero).
    if (!b || !b->getImage() || b->getFormat() != eBitmap::RGBA8 || !(range > 0.0f))
        return 0.0f;
    const int w = b->getWidth(), h = b->getHeight();
    const int cx = eFloatToInt(uv.x * float(w)), cy = eFloatToInt(uv.y * float(h));
    const float r = range, r2 = r * r;
    long long sum = 0;
    b->beginEdit();
    unsigned char* image = b->getImage();
    for (int y = eFloatToInt(float(cy) - r); float(y) < float(cy) + r; ++y)
    {
        // Texels beyond an edge are skipped, not wrapped, so a stroke at the border does not reach
        // the opposite side.
        if (y < 0 || y >= h)
            continue;
        for (int x = eFloatToInt(float(cx) - r); float(x) < float(cx) + r; ++x)
        {
            if (x < 0 || x >= w)
                continue;
            const float d2 = float((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d2 > r2)
                continue;
            unsigned char& alpha = image[4 * ((long long)y * w + x) + 3];
            const int a = alpha;
            // Summed before the alpha is lowered, so the answer tells how much dirt the stroke
            // met, and repeated strokes on one spot answer less and less.
            sum += a * a;
            // With power 6 and range 5 the centre loses 7, a texel 3 away loses 4 (6 * (1 - 9 /
            // 25) is 3.84, cut to 3, plus 1) and one on the rim still loses 1. A negative power
            // can raise the alpha, which is where the cap at 255 matters.
            const int d = eFloatToInt(power * (1.0f - d2 / r2));
            const int next = a - (d + 1);
            alpha = (unsigned char)(next >= 0 ? (next > 255 ? 255 : next) : 0);
        }
    }
    b->endEdit();
    return float(sum) / 256.0f;
}

float eLayerTextureModifier::modifyTexture(ePoint2 uv)
{
    return brush(layerBitmap.get(), uv, power, range);
}

float eLayerTextureModifier::alphaMeasure(const eBitmap* b, int x0, int x1, long long divisor)
{
    if (!b || !b->getImage() || b->getFormat() != eBitmap::RGBA8 || divisor <= 0)
        return 0.0f;
    const int w = b->getWidth(), h = b->getHeight();
    const unsigned char* image = b->getImage();
    long long sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < w; ++x)
        {
            // The division leaves 0 to 31, so an alpha below 8 counts as nothing. Squaring weights
            // heavy dirt: 128 gives 256, while 64 gives only 64.
            const int q = image[4 * ((long long)y * w + x) + 3] / 8;
            sum += q * q;
        }
    return float(double(sum) / double(divisor));
}

float eLayerTextureModifier::getAlphaPercent()
{
    if (!layerBitmap)
        return 0.0f;
    // All columns over all pixels, so the result runs from 0 to 961 and not to 100.
    return alphaMeasure(layerBitmap.get(), 0, layerBitmap->getWidth(),
                        (long long)layerBitmap->getWidth() * layerBitmap->getHeight());
}

void eLayerTextureModifier::clearAlpha()
{
    dcolorRed();
    dprintf(" Clear alpha on texture %s\n", textureName.c_str());
    dcolorNormal();
    if (!layerBitmap || !layerBitmap->getImage())
        return;
    layerBitmap->beginEdit();
    unsigned char* image = layerBitmap->getImage();
    const long long n = (long long)layerBitmap->getWidth() * layerBitmap->getHeight();
    // Only the fourth byte changes, so the colours stay and getAlphaPercent answers 0 afterwards.
    for (long long i = 0; i < n; ++i)
        image[4 * i + 3] = 0;
    layerBitmap->makeAllDirty();
    layerBitmap->endEdit();
}
