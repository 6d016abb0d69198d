// eLayerTextureModifier: an editable dirt layer over a customised horse.
// It owns a layer bitmap (RGBA8), added as an extra texture map to the body
// meshes' material, whose colours come from the dirt texture shifted away
// from the horse's own customised body colour and whose alpha scripts brush
// down (modifyTexture) and the water stream washes down (through
// getModifiedBitmap). Alpha is the dirt, starting as the dirt texture's
// own; updateDirt repaints the layer in the current dirt colours, a
// thirtieth of its pixels a frame (alpha cleared as it goes), and
// getAlphaPercent measures what is left.
//
// The dirt colours depend on the customised body, so the modifier is its
// customiser's pre-upload callback from begin to end: every final
// customisation recomputes them from the merged body image before it is
// packed. The first call also adds the layer to the body material and gives
// the meshes a texture-coordinate set for it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/custom/CustomisationController.h"

class eBitmap;
class eCustomizator;
class eTexture;
class eTriMesh;

class eLayerTextureModifier : public Gadget, public eCustomisationController::IPreUploadTexturesCallback
{
    E_TYPE(eLayerTextureModifier)
    E_HANDLER(eLayerTextureModifier)
public:
    eLayerTextureModifier();
    ~eLayerTextureModifier() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void preUploadTextures() override;

    // Script methods.
    eBitmap* getModifiedBitmap();
    // Lowers the layer's alpha in a disc of `range` pixels around uv, by
    // `power` at the centre falling off with the squared distance; answers
    // the sum of the squared alphas found there / 256.
    float modifyTexture(ePoint2 uv);
    float getAlphaPercent();
    void clearAlpha();
    void enableMap(bool) {}
    void updateDirt();

    // Its steps, callable on their own.
    void initialize();
    void makeDirtTexture(eCustomizator* customiser);
    // BT.601 luma and colour difference: the dirt's hue at a brightness at
    // least 60 away from the body's where that stays within 0 to 255.
    static void calculateDirtColor(const unsigned char* dirt, const unsigned char* body, unsigned char* out);
    // The brush on any RGBA8 bitmap.
    static float brush(eBitmap* b, ePoint2 uv, float power, float range);
    // The mean of (alpha / 8)^2 over the columns [x0, x1) of every row,
    // divided by divisor pixels: 961 when every alpha there is 255.
    static float alphaMeasure(const eBitmap* b, int x0, int x1, long long divisor);
    // The advance of the dirt copy over the layer by `frames` animation
    // frames (updateDirt without the actor's clock).
    void advanceDirt(float frames);

    // --- Fields, in order ---
    eRef<eTexture> layerTexture;
    eRef<eBitmap> layerBitmap;
    eRef<eBitmap> dirtColorBitmap;
    eRef<eBitmap> sourceBitmap;
    eString textureName;
    eString meshToMap;
    float power;
    float range;
    float dirtLevel;
    float dirtClock;
    int copyPosition;
    eRef<eCustomizator> customiser; // a gadget of the same actor, kept while this one lives
    bool initialised;
    eArray<eRef<eTriMesh>> meshes;
};

extern unsigned int eLayerTextureModifier_ClassID;
