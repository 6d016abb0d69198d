// Image lists: a ".ifl" text file naming frame images in order, each line an
// image name relative to the list's folder, optionally ending in a repeat
// count. eIflBitmap is a bitmap whose current frame stands in wherever a
// bitmap is drawn; eIfl makes one material per frame for code that swaps
// whole materials.
#pragma once

#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

class eMaterialState;

enum
{
    IFL_MAX_FRAMES = 1024 // frames of one list, repeats included
};
class eTriMesh;

class eIflBitmap : public eBitmap
{
    E_TYPE(eIflBitmap)
public:
    eIflBitmap();
    explicit eIflBitmap(const eString& name);
    eIflBitmap(eIflBitmap& source, eCloner& cloner);
    ~eIflBitmap() override;

    eObject* clone(eCloner& cloner) override;
    bool isValid() override;
    void restart() override;
    void copyFrom(const eBitmap* source) override;
    void upload() override;
    void unload() override;
    eBitmap* getSubBitmap(eDrawContext* dc) override;

    // The frames of list file `name`: every entry's image, repeated; a
    // nested list is reported and skipped, a list without frames is fatal.
    static void loadBitmaps(eArray<eRef<eBitmap>>& frames, const eString& name);

    void setSpeed(float s) { speed = s; }
    void setStartFrame(float f) { startFrame = f; }

    float startTime;
    float startFrame;
    float speed; // frames per unit of the draw context's time
    eArray<eRef<eBitmap>> frames;
};

class eIfl : public eRefCounter
{
    E_TYPE(eIfl)
public:
    eIfl();
    ~eIfl() override;

    // One material per frame; nothing without a draw context.
    void upload(const char* name, eMaterial::TranspMode mode, bool alphaTest, eMaterialState* state,
                eTexture::WrapMode wrapU, eTexture::WrapMode wrapV, bool dynamic);
    // Null without materials; t must not be negative.
    eMaterial* getMaterialByTime(float t);
    void setMaterialToMesh(eTriMesh* mesh, float t);

    eArray<eRef<eMaterial>> materials;
};

// The folder part of a name, up to and including its last "\" or "/".
eString extractPath(const eString& name);

extern unsigned int eIflBitmap_ClassID;
extern unsigned int eIfl_ClassID;
