// Drawing a node into off-screen bitmaps that materials then show as textures
// (the customisation screens' picture thumbnails).
//
// One picture: clear(), render() any number of times, present(i). Between
// clear and present the helper owns the frame buffer: the window takes the
// bitmaps' size, so nothing else may be drawn in between.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class eBitmap;
class eDrawContext;
class eMaterial;
class eNode;
class eObserver;

class eRenderToBitmapHelper : public eRefCounter
{
public:
    // Appends count bitmaps of width x height.
    virtual void create(int count, int width, int height) = 0;
    virtual eBitmap* getIthBitmap(int i) = 0;
    // A material that shows bitmap i as its first texture: material itself
    // when nobody else holds it or its texture, else a copy, so that a shared
    // material or texture never changes.
    virtual eRef<eMaterial> putIthBitmapIntoMaterial(int i, eMaterial* material);
    // Starts a picture on a background of (r, g, b); a is not used.
    virtual void clear(float r, float g, float b, float a) = 0;
    // Draws node seen by observer: the opaque pass, then the transparent one.
    virtual void render(eDrawContext* dc, eNode* node, eObserver* observer) = 0;
    // Stores the picture in bitmap i and gives the frame buffer back.
    virtual void present(int i) = 0;
};

class eWIIRenderToBitmapHelper : public eRenderToBitmapHelper
{
public:
    eWIIRenderToBitmapHelper();
    ~eWIIRenderToBitmapHelper() override;

    // Sizes beyond the frame buffer, or not positive, are fatal.
    void create(int count, int width, int height) override;
    // Fatal for an index outside the bitmaps created.
    eBitmap* getIthBitmap(int i) override;
    void clear(float r, float g, float b, float a) override;
    void render(eDrawContext* dc, eNode* node, eObserver* observer) override;
    // Fatal for an index outside the bitmaps created.
    void present(int i) override;
    // Uploads every bitmap (their texture memory receives the pictures).
    void onReset();

    int getBitmapCount() const { return bitmaps.count; }

    eArray<eRef<eBitmap>> bitmaps;
    float clearColor[3];
    int width, height;
    unsigned int savedVisMask;
};

eRef<eRenderToBitmapHelper> createRenderToBitmapHelper();
