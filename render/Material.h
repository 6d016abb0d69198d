// eMaterial: how a surface is drawn: its textures in texture-unit order, a
// flag word (two-sided, transparency mode, alpha test, ...), an optional
// material state with colours and a lighting switch, a physical property, a
// name, a transparency layer, an alpha reference and optional shader data.
// Materials are shared, counted objects; meshes hold them. A material does
// nothing on the graphics processor itself: the draw context's setMaterial
// reads it.
//
// This is the material as geometry uses it: the fields, the flags and the
// operations on its maps. Archiving, cloning and the text forms come with the
// materials and shaders.
#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"

#include <iosfwd>

class eTexture;
class eBitmap;

class eMaterial : public eRefCounter
{
    E_TYPE(eMaterial)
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
        ON_TOP = 0x40,
        SEPARATE_OPACITY = 0x80,
        HAS_LUMINANCE_MAP = 0x100,
        HAS_NORMAL_MAP = 0x10000
    };

    static int _InstanceCount;

    eMaterial();
    // A material with t (when not null) as its single map.
    explicit eMaterial(eTexture* t);
    ~eMaterial() override;

    int getNumMaps() const { return maps.count; }
    eTexture* getMap(int i) const;
    // The bitmap of map i, or null (no map, or a map without a bitmap).
    eBitmap* getMapBitmap(int i) const;
    void addMap(eTexture* t);

    void setTranspMode(TranspMode m) { flags = (flags & ~TRANSP_MASK) | (unsigned(m) << 1); }
    TranspMode getTranspMode() const { return TranspMode((flags >> 1) & 3); }
    bool isTransparent() const { return (flags & TRANSP_MASK) != 0; }

    // Uploads the maps' bitmaps (then the normal map's) for drawing.
    virtual void upload();
    // Gives the uploaded image data back; nothing at all without maps.
    virtual void unload();
    // One line describing the material at the indentation.
    virtual void dump(std::ostream& os, int indent);

    // The shader variant a mesh draws with (the skinned or the static one of
    // the material's shader description), or null without shader data.
    eRefCounter* getShaderVariant(bool skinned) const;

    // --- Fields, in order ---
    eArray<eRef<eTexture>> maps; // entries may be null
    eRef<eTexture> normalMap;
    unsigned int flags;
    eRef<eRefCounter> materialState; // the eMaterialState, may be null
    unsigned int physicSurface;      // the physical property: surface value and flags
    unsigned short physicSound;      //   sound material
    unsigned short physicFlags;
    eString name;
    float transpLayer;
    float alphaRef;
    eRef<eRefCounter> shaderData; // the eShaderData, may be null
};

extern unsigned int eMaterial_ClassID;

// True when any map or the normal map has an animated texture transform;
// false for null.
bool hasAnyTexTransform(eMaterial* m);

// Starts every map's bitmap again from its first frame (image lists).
void restartMaterialBitmaps(eMaterial* m);
// The name of the bitmap of the first map, or null.
const char* firstMapBitmapName(eMaterial* m);
