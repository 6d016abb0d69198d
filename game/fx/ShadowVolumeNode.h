// Drawing shadow volumes without a stencil buffer: the frame clear leaves
// the frame buffer's alpha at E_SHADOW_ALPHA_0x20 - 1 and ordinary drawing
// leaves alpha alone. Between the markers "bgnShadowPass" and
// "endShadowPass" every volume is drawn twice into alpha only, with the depth
// test reversed: its back faces behind the visible surface add 4, its front
// faces behind it subtract 4. The end marker keeps only bit 0x20 of alpha and
// darkens the colour wherever it is set: a pixel inside one to eight volumes
// is darkened by about an eighth, one outside all of them is untouched.
#pragma once

#include "engine/core/Matrix.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class eDrawContext;
class eGeoSet;
class eMaterial;
class eModel;
class eModelCache;
class eModifier;
class eTriMesh;
struct eSVTri;
class ePoint4;

// The abstract base of drawable shadows: the geo set the volume comes from.
class eSimpleShadow : public eNode
{
    E_TYPE(eSimpleShadow)
public:
    eSimpleShadow();
    ~eSimpleShadow() override;

    void innerDraw(eDrawContext* dc) override;
    // The volume into alpha: its back faces add, its front faces subtract.
    void drawVolumeTwice(eDrawContext* dc);

    // n points as one triangle strip in zig-zag order.
    virtual void drawCap(ePoint3* points, int n, bool front);
    virtual void drawShadowVolume(eDrawContext* dc);
    virtual void preDrawShadowVolume(eDrawContext* dc);
    virtual void postDrawShadowVolume(eDrawContext* dc);

    eGeoSet* geoSet; // not counted

    // Set when a volume was drawn since the last darkening.
    static unsigned char _ShadowCount;
    // Set once the first drawing of the run has been measured and reported.
    static bool _PerfReported;
};

// The volume of one mesh, or of an actor's current model. A mesh becomes only
// a shadow source: it is hidden, its geo set is welded (copied first when
// shared) and prepared once. A model volume takes, every frame, the shadow
// mesh of the model the actor's cache shows, with the volume prepared once
// per model (buildModelShadowData).
class eShadowVolume : public eSimpleShadow
{
    E_TYPE(eShadowVolume)
public:
    eShadowVolume(eTriMesh* mesh, bool unused);
    explicit eShadowVolume(eModelCache* cache);
    ~eShadowVolume() override;

    void recomputeSphBound() override;
    void drawShadowVolume(eDrawContext* dc) override;
    void preDrawShadowVolume(eDrawContext* dc) override;
    void postDrawShadowVolume(eDrawContext* dc) override;

    eRef<eTriMesh> mesh;
    eMatrix4 modelview;
    eSVTri* volumeData;     // owned by a mesh volume, the model's otherwise
    eModelCache* modelCache; // a model volume's: the actor's
    eModifier* modifier;
    void* consoleVolume;    // owned by a mesh volume, the model's otherwise
};

// The welded shadow mesh of a model, its volume data and prepared volume,
// kept by the model; built on the first call (the model's shadow mesh must
// exist) and shared by every actor that shows the model.
void buildModelShadowData(eModel* model);

// The begin or end marker of the shadow pass.
class eShadowCtrl : public eNode
{
    E_TYPE(eShadowCtrl)
public:
    eShadowCtrl(const eString& name, bool isBegin, eMaterial* material);
    ~eShadowCtrl() override;

    void innerDraw(eDrawContext* dc) override;
    void recomputeSphBound() override;

    bool isBegin;
    eRef<eMaterial> material;

    // A begin marker was drawn and its end marker not yet.
    static unsigned char _WasBegin;
};

extern const unsigned char E_SHADOW_ALPHA_0x20;
// The shadow volume being drawn: its display list, and the edges it was
// built from. It lives for one volume's drawing; the next volume replaces it.
struct ShadowPassState
{
    void* displayList = nullptr;
    int displayListSize = 0;
    int edgeCount = 0;
};
extern ShadowPassState g_shadowPass;

void beginShadowPass(eDrawContext* dc, eMaterial* material);
void applyShadowPass(eDrawContext* dc, const ePoint4& unused);
void drawRect(float x, float y, float w, float h);
// Blend mode 1 (BLEND, adding here) or 3 (SUBTRACT), factors one and one.
void stencilColor(float, float, float, int mode);

extern unsigned int eSimpleShadow_ClassID;
extern unsigned int eShadowVolume_ClassID;
extern unsigned int eShadowCtrl_ClassID;
