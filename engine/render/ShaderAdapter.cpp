#include "engine/render/ShaderAdapter.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

eTypeInfo eShaderAdapter::_TypeInfo("eShaderAdapter", 0x542a008, &Gadget::_TypeInfo, &eShaderAdapter::newObject,
                                    &eShaderAdapter::handler, TYPE_CLASS, nullptr, 0);
unsigned int eShaderAdapter_ClassID = eTypeInfo::registerTypeInfo(&eShaderAdapter::_TypeInfo);

eObject* eShaderAdapter::newObject()
{
    return eNewObjectOf<eShaderAdapter>();
}

eRef<eTexture> eShaderAdapter::_EnvRimLightingLookupTexture;

eShaderAdapter::eShaderAdapter()
{
    extender.init(&_TypeInfo);
}

eShaderAdapter::~eShaderAdapter()
{
    // The descriptors point into the shader data: unlist them first.
    extender.setNumProps(0);
}

int eShaderAdapter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("shaderOverride", E_OFFSETOF(eShaderAdapter, shaderOverride), "");
    return eObject::handler(self, msg);
}

void eShaderAdapter::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    maybeOverrideShaders();
}

void eShaderAdapter::end(Actor* a, State* s)
{
    // The meshes keep the shader: their cloned materials hold it.
    Gadget::end(a, s);
}

void eShaderAdapter::maybeOverrideShaders()
{
    if (shaderOverride.isEmpty() || !theShaderFactory)
        return;
    eShaderDesc* desc = theShaderFactory->getShaderByName(shaderOverride);
    if (!desc)
    {
        eString script;
        if (actor && _Hooks.scriptName)
            script = _Hooks.scriptName(actor);
        warningf("Shader '%s' not found in actor '%s'.", shaderOverride.c_str(), script.c_str());
        return;
    }
    overrideShaderOnMeshes(desc);
    publishParameters(desc);
}

void eShaderAdapter::overrideShaderOnMeshes(eShaderDesc* desc)
{
    // Only the exact name takes the lookup: the factory finds "envrimlighting"
    // too, but that spelling draws without one.
    eTexture* extra = shaderOverride == eString("EnvRimLighting") ? _EnvRimLightingLookupTexture.get() : nullptr;
    // The old descriptors point into the shader data about to be released.
    extender.setNumProps(0);
    shaderData = new eShaderData(desc);

    eNode* root = actor && _Hooks.actorNode ? _Hooks.actorNode(actor) : nullptr;
    if (!root)
        return;
    eArray<eNode*> meshes;
    collectNodesByNameStartsWith(meshes, root, eString(), &eTriMesh::_TypeInfo);
    for (int i = 0; i < meshes.count; ++i)
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(meshes[i]);
        eMaterial* shared = mesh->getMaterial();
        if (!shared)
            continue;
        eCloner cloner;
        eRef<eMaterial> own(static_cast<eMaterial*>(cloner.cloneObject(shared)));
        mesh->setMaterial(own);
        own->setShaderData(shaderData);
        if (extra)
        {
            if (own->getNumMaps() > 0)
                own->flags |= eMaterial::HAS_LUMINANCE_MAP;
            own->addMap(extra);
        }
    }
}

void eShaderAdapter::publishParameters(eShaderDesc* desc)
{
    const int n = desc->parameters.count;
    extender.setNumProps(n);
    if (n > eNgTypeExtender::MAX_PROPS || !shaderData)
        return;
    unsigned char* block = reinterpret_cast<unsigned char*>(shaderData->values.items);
    const long long blockBytes = 4LL * shaderData->values.count;
    for (int i = 0; i < n; ++i)
    {
        const eShaderParamDesc& p = desc->parameters[i];
        const ePropType t = convertShaderTypeToPropType(p.type);
        const int words = t == PT_VOID ? 1 : eShaderDesc::_NumIntsPerType[p.type];
        // The value lives in the shader data, not in the gadget: the
        // descriptor keeps its address. One that would reach past the block
        // stays unlisted.
        if (t == PT_VOID || p.offset < 0 || p.offset + 4LL * words > blockBytes)
            continue;
        extender.setFieldAt(i, p.name.c_str(), t, block + p.offset);
    }
}

ePropType eShaderAdapter::convertShaderTypeToPropType(eShaderParamType type)
{
    switch (type)
    {
    case SPT_BOOL: return PT_BOOL;
    case SPT_INT: return PT_INT;
    case SPT_FLOAT: return PT_FLOAT;
    case SPT_FLOAT4: return PT_FLOAT4;
    case SPT_COLOR4F: return PT_COLOR3F;
    }
    return PT_VOID;
}

void eShaderAdapter::initClass()
{
    E_MEMORY_SCOPE("eShaderAdapter::initClass()");
    eRef<eTexture> t(new eTexture());
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eRef<eBitmap> b = createEnvRimLookupBitmap();
    t->setBitmap(b);
    _EnvRimLightingLookupTexture = t;
}

namespace
{
const int kEnvRimLookupSize = 128;

// The lookup's texels, computed once for the program: every level's load
// builds the bitmap (twice), each time a new one with these bytes.
const std::vector<unsigned char>& envRimTexels()
{
    static const std::vector<unsigned char> texels = [] {
        const int size = kEnvRimLookupSize;
        const int half = size / 2;
        // The value depends on the squares of the two offsets from the centre
        // alone, so each pair of distances is worked out once.
        unsigned char byDistance[kEnvRimLookupSize / 2 + 1][kEnvRimLookupSize / 2 + 1];
        for (int dy = 0; dy <= half; ++dy)
            for (int dx = 0; dx <= half; ++dx)
            {
                const float nx = float(dx) / 64.0f;
                const float ny = float(dy) / 64.0f;
                const float r2 = 1.0f - nx * nx - ny * ny;
                const float nz = r2 < 0.0f ? 0.0f : eSqrt(r2);
                // One minus the cosine between the normal and the viewing axis.
                const float rim = 1.0f - nz;
                float v;
                if (rim <= 0.3f)
                    v = 0.0f;
                else if (rim >= 1.0f)
                    v = 1.0f;
                else
                    v = ease((rim - 0.3f) / 0.7f, 0.5f, 0.5f);
                byDistance[dy][dx] = (unsigned char)(int)(255.0f * v);
            }
        // A row's texels depend on its distance from the centre alone: each
        // of the half + 1 distinct rows is built once as whole texel words
        // (grey in the three colour bytes, opaque alpha) and copied to the
        // rows at that distance above and below the centre.
        std::vector<unsigned char> out(size_t(size) * size * 4);
        const size_t rowBytes = size_t(size) * 4;
        for (int dy = 0; dy <= half; ++dy)
        {
            uint32_t row[kEnvRimLookupSize];
            for (int x = 0; x < size; ++x)
            {
                const uint32_t c = byDistance[dy][std::abs(x - half)];
                const unsigned char bytes[4] = {(unsigned char)c, (unsigned char)c, (unsigned char)c, 255};
                std::memcpy(&row[x], bytes, 4);
            }
            if (half + dy < size)
                std::memcpy(out.data() + size_t(half + dy) * rowBytes, row, rowBytes);
            if (dy > 0)
                std::memcpy(out.data() + size_t(half - dy) * rowBytes, row, rowBytes);
        }
        return out;
    }();
    return texels;
}
} // namespace

eRef<eBitmap> eShaderAdapter::createEnvRimLookupBitmap()
{
    const int size = kEnvRimLookupSize;
    eRef<eBitmap> b(new eBitmap(size, size, eBitmap::RGBA8));
    if (!b->image)
        return b;
    b->dirtyFlags |= 1;
    const std::vector<unsigned char>& texels = envRimTexels();
    std::memcpy(b->image, texels.data(), texels.size());
    return b;
}
