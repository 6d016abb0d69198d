// eMaterial: how a surface is drawn: its textures in texture-unit order, an
// optional normal map, a flag word (two-sided, transparency mode, alpha test,
// drawn on top, separate opacity, luminance map, normal map), an optional
// material state with colours and a lighting switch, a physical property, a
// name, a transparency layer, an alpha reference and optional shader data.
// Materials are shared, counted objects; meshes, fonts, image lists and the
// draw context hold them. A material does nothing on the graphics processor
// itself: the draw context's setMaterial reads it and runs its shader.
#pragma once

#include "engine/render/PhysicProp.h"
#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <iosfwd>

class eTexture;
class eBitmap;
class eDrawContext;
class eMaterialState;
class eShaderData;

class eMaterial : public eRefCounter
{
    E_TYPE(eMaterial)
    E_HANDLER(eMaterial)
public:
    enum TranspMode : int
    {
        TM_OPAQUE = 0,
        TM_BLEND = 1,
        TM_ADDITIVE = 2
    };

    enum : unsigned int
    {
        TWO_SIDED = 0x1,
        TRANSP_MASK = 0x6, // the mode shifted left by one
        ALPHA_TEST = 0x8,
        NO_MAP = 0x10, // only in the draw context's working copy
        ON_TOP = 0x40,
        SEPARATE_OPACITY = 0x80,
        HAS_LUMINANCE_MAP = 0x100,
        HAS_NORMAL_MAP = 0x10000
    };

    static int _InstanceCount;

    eMaterial();
    // A material with t (when not null) as its single map.
    explicit eMaterial(eTexture* t);
    // A material with a new texture of b (when not null) as its single map.
    explicit eMaterial(eBitmap* b);
    // The copy made by a cloning pass: maps shared, except those with a
    // texture transform, which are cloned.
    eMaterial(eMaterial& source, eCloner& cloner);
    ~eMaterial() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    eString toString() override;

    // Obsolete: binding is the draw context's; calling it is fatal.
    virtual void apply(eDrawContext* dc, int pass);
    // Gives the uploaded image data back; nothing at all without maps.
    virtual void unload();
    // Uploads the maps' bitmaps (then the normal map's) for drawing.
    virtual void upload();
    // One line describing the material at the indentation, then the maps
    // while the debug key toggle 'T' is on.
    virtual void dump(std::ostream& os, int depth);

    void initialize();

    int getNumMaps() const { return maps.count; }
    eTexture* getMap(int i) const;
    // The bitmap of map i, or null (no map, or a map without a bitmap).
    eBitmap* getMapBitmap(int i) const;
    void addMap(eTexture* t);
    // Exactly n maps: the first ones kept, the rest released, null maps
    // added.
    void setNumMaps(int n);

    void setTranspMode(TranspMode m) { flags = (flags & ~TRANSP_MASK) | (unsigned(m) << 1); }
    // The scripts' form: the mode as an integer.
    void scriptSetTranspMode(int m) { setTranspMode(TranspMode(m)); }
    TranspMode getTranspMode() const { return TranspMode((flags >> 1) & 3); }
    bool isTransparent() const { return (flags & TRANSP_MASK) != 0; }

    void setMaterialState(eMaterialState* ms);
    eMaterialState* getMaterialState() const;
    void setShaderData(eShaderData* d);
    eShaderData* getShaderData() const;

    // Sets the luminance-map flag when a map's bitmap is named like a light
    // map ("..._LM" before a four-character extension, in any letter case).
    void checkIfHasLuminanceMap();

    // The shader variant a mesh draws with: one set-up serves skinned and
    // static meshes here, the description of the material's shader data; null
    // without shader data.
    eRefCounter* getShaderVariant(bool skinned) const;

    // --- Fields, in order ---
    eArray<eRef<eTexture>> maps; // entries may be null
    eRef<eTexture> normalMap;
    unsigned int flags;
    eRef<eMaterialState> materialState; // may be null
    ePhysicProp physicProp;
    eString name;
    float transpLayer;
    float alphaRef;
    eRef<eShaderData> shaderData; // may be null
};

extern unsigned int eMaterial_ClassID;

// True when any map or the normal map has an animated texture transform;
// false for null.
bool hasAnyTexTransform(eMaterial* m);

// Starts every map's bitmap again from its first frame (image lists).
void restartMaterialBitmaps(eMaterial* m);
