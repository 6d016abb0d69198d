/*
 * Holds what a surface is drawn with: a list of textures, an optional normal map, flags, and
 * shared state and shader objects, all held by reference. Copies share these objects except for
 * textures with a transform, which go through the cloner. Loading reads the maps and flags first
 * and then derives the luminance flag from the bitmap names. The texture slots may be empty, so
 * the code that walks them tests each one.
 */
#include "engine/render/Material.h"

#include "engine/core/KeyToggles.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <ostream>

E_TYPE_IMPL(eMaterial, eRefCounter, 0x1003, TYPE_CLASS, &eMaterial::handler, nullptr, 0)

int eMaterial::_InstanceCount = 0;

// The texture and bitmap constructors delegate here, so each new material is counted once. The
// cloning constructor does not delegate and counts itself.
eMaterial::eMaterial() : flags(0), transpLayer(0.0f), alphaRef(0.0f)
{
    ++_InstanceCount;
}

eMaterial::eMaterial(eTexture* t) : eMaterial()
{
    // A null texture leaves the list empty here, whereas addMap would append an empty slot.
    if (t)
        maps.add(eRef<eTexture>(t));
}

eMaterial::eMaterial(eBitmap* b) : eMaterial()
{
    if (b)
        maps.add(eRef<eTexture>(new eTexture(b)));
}

eMaterial::eMaterial(eMaterial& s, eCloner& cloner)
    : eRefCounter(s, cloner), maps(s.maps), normalMap(s.normalMap), flags(s.flags), materialState(s.materialState),
      physicProp(s.physicProp), name(s.name), transpLayer(s.transpLayer), alphaRef(s.alphaRef),
      shaderData(s.shaderData)
{
    // An animated texture transform runs separately in every copy; textures
    // without one stay shared, and so does the normal map.
    for (int i = 0; i < maps.count; ++i)
    {
        eTexture* t = maps[i].get();
        if (t && t->getTexTransform())
        {
            eTexture* copy = static_cast<eTexture*>(cloner.cloneObject(t));
            // The cloner may hand back the same texture, and then the slot stays as it is.
            // Otherwise the slot drops its reference to the shared texture, which the source
            // material still holds.
            if (copy != t)
                maps[i] = copy;
        }
    }
    ++_InstanceCount;
}

eMaterial::~eMaterial()
{
    // The draw context never keeps a destroyed material bound.
    if (eDrawContext::_Current)
        eDrawContext::_Current->unsetMaterial(this);
    --_InstanceCount;
}

eObject* eMaterial::clone(eCloner& cloner)
{
    return new eMaterial(*this, cloner);
}

// Resets the plain values only; maps, normal map, state and shader data stay attached.
void eMaterial::initialize()
{
    flags = 0;
    transpLayer = 0.0f;
    alphaRef = 0.0f;
}

// ---------------------------------------------------------------------------
// Maps

eTexture* eMaterial::getMap(int i) const
{
    // Any index is accepted, so callers can ask for map 0 of a material without maps and get null.
    return i >= 0 && i < maps.count ? maps[i].get() : nullptr;
}

void eMaterial::addMap(eTexture* t)
{
    maps.add(eRef<eTexture>(t));
}

eBitmap* eMaterial::getMapBitmap(int i) const
{
    eTexture* t = getMap(i);
    return t ? t->getBitmap() : nullptr;
}

void eMaterial::setNumMaps(int n)
{
    if (n < 0)
        n = 0;
    maps.resize(n);
    // Slots still lacking after the resize are filled with empty references, which getMap reports
    // as null. A negative count was already turned into zero.
    while (maps.count < n)
        maps.add(eRef<eTexture>());
}

void eMaterial::setMaterialState(eMaterialState* ms)
{
    materialState = ms;
}

eMaterialState* eMaterial::getMaterialState() const
{
    return materialState.get();
}

void eMaterial::setShaderData(eShaderData* d)
{
    if (d != shaderData.get())
        shaderData = d;
}

eShaderData* eMaterial::getShaderData() const
{
    return shaderData.get();
}

eRefCounter* eMaterial::getShaderVariant(bool) const
{
    // The argument is ignored. The result is borrowed from the shader data, which keeps the
    // reference.
    return shaderData ? shaderData->desc.get() : nullptr;
}

void eMaterial::checkIfHasLuminanceMap()
{
    for (int i = 0; i < maps.count; ++i)
    {
        eBitmap* b = getMapBitmap(i);
        if (!b)
            continue;
        const eString& n = b->getName();
        // Shorter names would make the length passed to left negative.
        if (n.length() < 4)
            continue;
        // Cuts the last four characters, taken to be a dot and a three-letter extension:
        // "wall_LM.tga" becomes "wall_LM", which matches. The flag is only ever set here, never
        // cleared.
        const eString stem = n.left(n.length() - 4);
        if (striends(stem.c_str(), "_LM"))
            flags |= HAS_LUMINANCE_MAP;
    }
}

// ---------------------------------------------------------------------------
// Images

void eMaterial::apply(eDrawContext*, int)
{
    errorf("removed");
}

void eMaterial::upload()
{
    for (int i = 0; i < maps.count; ++i)
        if (eBitmap* b = getMapBitmap(i))
            b->upload();
    if (normalMap && normalMap->getBitmap())
        normalMap->getBitmap()->upload();
}

void eMaterial::unload()
{
    if (maps.count == 0)
        return;
    for (int i = 0; i < maps.count; ++i)
        if (maps[i])
            maps[i]->unload();
    if (normalMap)
        normalMap->unload();
}

// ---------------------------------------------------------------------------
// Archive and text forms

void eMaterial::serialize(eArchive& ar)
{
    // The same statements read and write, so their order is the archive format. A new field needs
    // a version test like those below, or older archives would be read out of step.
    eRefCounter::serialize(ar);
    // Existing maps are dropped first so that the loaded list replaces them.
    if (ar.isLoading())
        maps.empty();
    ar << maps;
    if (ar.getVersion() >= 167)
    {
        // The flags pass through a local of the exact stored width: two bytes from version 167 on,
        // one byte before. An older archive therefore carries only the low eight flags.
        unsigned short f = (unsigned short)flags;
        ar << f;
        if (ar.isLoading())
            flags = f;
    }
    else
    {
        unsigned char f = (unsigned char)flags;
        ar << f;
        if (ar.isLoading())
            flags = f;
    }
    ar << materialState;
    ar << physicProp;
    ar << name;
    ar << transpLayer << alphaRef;
    if (ar.getVersion() >= 163)
        ar << shaderData;
    // Must come after both the maps and the flags are read: it needs the bitmap names, and
    // assigning the flags would wipe the bit it sets.
    if (ar.isLoading())
        checkIfHasLuminanceMap();
}

eString eMaterial::toString()
{
    eString s;
    if (flags & TWO_SIDED)
        s += "2sided ";
    if (flags & ON_TOP)
        s += "onTop ";
    if (flags & SEPARATE_OPACITY)
        s += "separateOpacity ";
    eTexture* first = getMap(0);
    s += first ? first->toString() : eString("no texture");
    s += physicProp.toName();
    return s;
}

void eMaterial::dump(std::ostream& os, int depth)
{
    static const char* const modes[4] = {"TM_OPAQUE", "TM_BLEND", "TM_ADDITIVE", "TM_<unknown>"};
    os << eString(' ', depth + 4) << " Material: " << static_cast<const void*>(this) << " / rc: " << getRefCount()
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
    // Bits 1 and 2 of the flags hold the transparency mode. Flags of 4 shift to 2 and print
    // TM_ADDITIVE; the fourth entry keeps the value 3 inside the table.
    os << modes[(flags >> 1) & 3] << ", transpLayer: " << transpLayer << ", " << physicProp.toName()
       << (materialState ? materialState->toString() : eString("<no MS>")) << std::endl;
    // The list of textures is printed only while the T key toggle is on.
    if (eisKeyToggled('T'))
    {
        for (int i = 0; i < maps.count; ++i)
            os << eString(' ', depth + 7) << (maps[i] ? maps[i]->toString() : eString("<no texture>")) << std::endl;
        os << eString(' ', depth + 7) << (normalMap ? normalMap->toString() : eString("<no normal map>"))
           << std::endl;
    }
}

int eMaterial::handler(eObject* self, eMsg* msg)
{
    // The type test makes the cast below valid, since the message is first recognised by its name
    // alone. An enum message is still passed on to the base handler afterwards.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eMaterial::scriptSetTranspMode>(static_cast<eEnumMsg*>(msg), "setTranspMode", &_TypeInfo);
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------

bool hasAnyTexTransform(eMaterial* m)
{
    // A null material counts as having no transform, and empty slots are skipped.
    if (!m)
        return false;
    for (int i = 0; i < m->maps.count; ++i)
        if (m->maps[i] && m->maps[i]->getTexTransform())
            return true;
    return m->normalMap && m->normalMap->getTexTransform();
}

void restartMaterialBitmaps(eMaterial* m)
{
    // The material must not be null. Bitmaps shared with other materials restart for those as
    // well.
    for (int i = 0; i < m->maps.count; ++i)
        if (eBitmap* b = m->getMapBitmap(i))
            b->restart();
}
