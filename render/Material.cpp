/*
 * Implements the material's map list and the operations that walk it: uploading and unloading
 * image data, restarting bitmaps and looking for texture transforms. Map entries may be null and a
 * map may lack a bitmap, so the walks test each entry or go through getMapBitmap, which turns both
 * cases into null. When the texture header is absent, these operations compile to empty results.
 */
#include "render/Material.h"

#include "render/DrawContext.h"

#include <ostream>

#if __has_include("render/Texture.h")
#include "render/Texture.h"
#define E_MATERIAL_HAS_TEXTURES 1
#else
// Until the texture classes are in, no texture can exist: a material's maps
// stay empty and every operation on them is a loop over nothing.
class eTexture : public eRefCounter
{
};
#define E_MATERIAL_HAS_TEXTURES 0
#endif

E_TYPE_IMPL(eMaterial, eRefCounter, 0x1003, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eMaterial::_InstanceCount = 0;

eMaterial::eMaterial()
    : flags(0), physicSurface(0), physicSound(0), physicFlags(0), transpLayer(0.0f), alphaRef(0.0f)
{
    ++_InstanceCount;
}

eMaterial::eMaterial(eTexture* t) : eMaterial()
{
    // A null texture leaves the list empty here, whereas addMap stores whatever it is given, so
    // there a null still takes a texture unit.
    if (t)
        maps.add(eRef<eTexture>(t));
}

eMaterial::~eMaterial()
{
    // The draw context never keeps a destroyed material bound.
    if (eDrawContext::_Current)
        eDrawContext::_Current->unsetMaterial(this);
    --_InstanceCount;
}

eTexture* eMaterial::getMap(int i) const
{
    // An index outside the list answers null, so callers may ask for a unit the material does not
    // have.
    return i >= 0 && i < maps.count ? maps[i].get() : nullptr;
}

void eMaterial::addMap(eTexture* t)
{
    maps.add(eRef<eTexture>(t));
}

eBitmap* eMaterial::getMapBitmap(int i) const
{
#if E_MATERIAL_HAS_TEXTURES
    eTexture* t = getMap(i);
    return t ? t->getBitmap() : nullptr;
#else
    (void)i;
    return nullptr;
#endif
}

void eMaterial::upload()
{
#if E_MATERIAL_HAS_TEXTURES
    for (int i = 0; i < maps.count; ++i)
        if (eBitmap* b = getMapBitmap(i))
            b->upload();
    if (normalMap && normalMap->getBitmap())
        normalMap->getBitmap()->upload();
#endif
}

void eMaterial::unload()
{
#if E_MATERIAL_HAS_TEXTURES
    // Without maps this returns before the normal map is reached, although upload treats the
    // normal map independently of the list.
    if (maps.count == 0)
        return;
    for (int i = 0; i < maps.count; ++i)
        if (maps[i])
            maps[i]->unload();
    if (normalMap)
        normalMap->unload();
#endif
}

void eMaterial::dump(std::ostream& os, int indent)
{
    // The mode is a two-bit field, so it can also hold 3, which is no TranspMode; the fourth name
    // keeps the lookup inside the table. Flags of 0x4 give (4 >> 1) & 3 = 2, TM_ADDITIVE.
    static const char* const modes[4] = {"TM_OPAQUE", "TM_BLEND", "TM_ADDITIVE", "TM_<unknown>"};
    os << eString(' ', indent + 4) << " Material: " << static_cast<const void*>(this) << " / rc: " << getRefCount()
       << ": " << maps.count << " maps, ";
    if (flags & TWO_SIDED)
        os << "2sided, ";
    if (flags & ON_TOP)
        os << "onTop, ";
    if (flags & SEPARATE_OPACITY)
        os << "separateOpacity, ";
    if (flags & TRANSP_MASK)
        os << "transparent, ";
    if (flags & HAS_NORMAL_MAP)
        os << "hasNormalMap, ";
    if (flags & HAS_LUMINANCE_MAP)
        os << "hasLuminanceMap, ";
    if (flags & ALPHA_TEST)
        os << "alphaTest, ";
    os << modes[(flags >> 1) & 3] << ", transpLayer: " << transpLayer << ", " << (materialState ? "" : "<no MS>")
       << std::endl;
}

eRefCounter* eMaterial::getShaderVariant(bool) const
{
    // Shader descriptions come with the shader factory; a material without
    // shader data has no variant.
    return nullptr;
}

bool hasAnyTexTransform(eMaterial* m)
{
#if E_MATERIAL_HAS_TEXTURES
    if (!m)
        return false;
    for (int i = 0; i < m->maps.count; ++i)
        if (m->maps[i] && m->maps[i]->getTexTransform())
            return true;
    return m->normalMap && m->normalMap->getTexTransform();
#else
    (void)m;
    return false;
#endif
}

void restartMaterialBitmaps(eMaterial* m)
{
#if E_MATERIAL_HAS_TEXTURES
    // The material must not be null here, unlike in hasAnyTexTransform and firstMapBitmapName,
    // which test for it.
    for (int i = 0; i < m->maps.count; ++i)
        if (eBitmap* b = m->getMapBitmap(i))
            b->restart();
#else
    (void)m;
#endif
}

const char* firstMapBitmapName(eMaterial* m)
{
#if E_MATERIAL_HAS_TEXTURES
    eBitmap* b = m ? m->getMapBitmap(0) : nullptr;
    return b ? b->getName().c_str() : nullptr;
#else
    (void)m;
    return nullptr;
#endif
}
