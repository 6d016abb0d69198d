// eTexture: a bitmap with a wrap mode per axis, filter and mipmap switches and
// an optional animated texture transform (eTexTransform: four float
// controllers for the U and V scales and offsets). eCheckerboard: a generated
// test bitmap.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Bitmap.h"

template <class T>
class eCtrl;

class eTexTransform : public eRefCounter
{
    E_TYPE(eTexTransform)
public:
    eTexTransform();
    ~eTexTransform() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // The controller's value at time t; 1 for the scales and 0 for the
    // offsets when there is no controller.
    float getUScale(float t) const;
    float getVScale(float t) const;
    float getUOffset(float t) const;
    float getVOffset(float t) const;

    eRef<eCtrl<float>> uScale, vScale, uOffset, vOffset;
};

class eTexture : public eRefCounter
{
    E_TYPE(eTexture)
public:
    enum WrapMode : int
    {
        CLAMP = 0,
        REPEAT = 1
    };
    enum FilterMode : int
    {
        FILTER_NONE = 0,
        FILTER_LINEAR = 1
    };
    enum : unsigned int
    {
        CLAMP_U = 1,
        CLAMP_V = 2,
        FILTER = 4,
        NO_MIPMAP = 8
    };

    static int _InstanceCount;
    // True from the start of a level load to its end (the game's level
    // loader sets and clears it): the textures made meanwhile belong to the
    // level being compiled. Nothing on this host reads it.
    static bool _InCompileMode;

    explicit eTexture(eBitmap* bitmap = nullptr);
    eTexture(eTexture& source, eCloner& cloner);
    ~eTexture() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    eString toString() override;

    void setFilterMode(FilterMode m);
    void disableMipmap();
    void unload();
    eColor4ub getTexelBilinear(float u, float v) const;

    WrapMode getWrapU() const { return (flags & CLAMP_U) ? CLAMP : REPEAT; }
    WrapMode getWrapV() const { return (flags & CLAMP_V) ? CLAMP : REPEAT; }
    void setWrapU(WrapMode m) { flags = m == CLAMP ? flags | CLAMP_U : flags & ~unsigned(CLAMP_U); }
    void setWrapV(WrapMode m) { flags = m == CLAMP ? flags | CLAMP_V : flags & ~unsigned(CLAMP_V); }
    eBitmap* getBitmap() const { return bitmap; }
    void setBitmap(eBitmap* b) { bitmap = b; }
    eTexTransform* getTexTransform() const { return texTransform; }
    void setTexTransform(eTexTransform* t) { texTransform = t; }

    unsigned int flags;
    eRef<eTexTransform> texTransform;
    eRef<eBitmap> bitmap;
    float extra; // stored, cloned and archived; read by nothing here
};

// A bitmap filled with a checker pattern of two colours (least significant
// byte R, then G, B, most significant byte A).
class eCheckerboard : public eBitmap
{
public:
    eCheckerboard(int width, int height, int cellWidth, int cellHeight, BitmapFormat format, unsigned int colourA,
                  unsigned int colourB);
};

// Offsets and scales of a transform at a texture time (the draw context's
// reading of a bound texture's transform).
void texTransformAt(const eTexTransform* tt, float t, float& uOffset, float& vOffset, float& uScale, float& vScale);

extern unsigned int eTexture_ClassID;
extern unsigned int eTexTransform_ClassID;
