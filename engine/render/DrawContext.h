// eDrawContext: the one object through which everything is drawn.
//
// It owns the modelview stack, knows the frame's camera and tests bounding
// volumes against its view frustum, keeps the binding caches that spare the
// graphics processor redundant state changes (material, cull mode, fog,
// texture transforms, the loaded modelview), the node opacity, the current
// environment, a 2-D mode and a planar texture-projection mode, and per-frame
// drawing statistics. Exactly one instance exists, reachable as _Current.
//
// The draw context sits below the scene graph, the environments and the user
// interface but calls into them while it draws; those modules install the few
// operations it needs through the hooks at the end of the class. Materials,
// their states and shaders, and the combiner's colour registers are its own
// module's and are called directly.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/render/MatrixStack.h"

class eBox3;
class eSphere;
class eMaterial;
class eMaterialState;
class eTransform;
class eEnvironment;
class eFogEnv;
class eObserver;
class eTexTransform;
class eGeoSet;

// Cull states: what a frustum test tells about a volume. Groups draw children
// of a 64 parent without testing them.
enum eCullState
{
    CULL_OUTSIDE = 0,
    CULL_INSIDE = 64,     // entirely inside the six frustum planes
    CULL_GUARDED = 128,   // crosses the frustum, inside the four guard planes
    CULL_CROSSING = 192   // crosses a guard plane, or the near or far plane
};

enum
{
    DC_PASS_OPAQUE = 0x10000000,
    DC_PASS_TRANSPARENT = 0x20000000
};

class eDrawContext : public eRefCounter
{
public:
    enum
    {
        NUM_FRAME_COUNTERS = 5,
        NUM_STAT_BLOCKS = 8,
        NUM_STAT_COUNTERS = 15,
        DEFAULT_STAT_BLOCK = 7,
        BATCH_STAT_BLOCK = 5,
        NUM_TEX_SLOTS = 5
    };

    eDrawContext();
    ~eDrawContext() override;

    static eDrawContext* _Current;

    // Frame bracket.
    void beginFrame(eObserver* observer);
    void endFrame();
    void resetStatistics();

    // Transforms.
    void syncTransform();
    void dirtyTransform() { loadedTransform = nullptr; }
    void applyModelviewTop();
    void setTexTransform(eTexTransform* tt, int slot);

    // Culling, in the coordinates of the modelview top. Only between
    // beginFrame and endFrame.
    int vfSphereCull(const eSphere& s) const;
    int vfBoxCull(const eBox3& b) const;
    // The camera's planes in view coordinates, (a, b, c, d) with a point
    // inside when a x + b y + c z + d >= 0: bottom, top, left, right, near,
    // far, then the four wider guard planes (bottom, top, left, right). The observer sets them when the
    // frame begins; its perspective projection is kept for endOrtho2D.
    void setViewPlanes(const ePoint4 frustum[6], const ePoint4 guard[4]);
    void setPerspective(const eMatrix4& projection) { perspective = projection; }

    // Materials and lighting.
    void setMaterial(eMaterial* m, int pass);
    void unsetMaterial(eMaterial* m);
    void setSimpleMaterial(int transpMode);
    // One built-in untextured, two-sided material of transparency mode 0..2.
    static eMaterial* createSimpleMaterial(int transpMode);
    void beginAmbient() { setMaterial(nullptr, 0); }
    void endAmbient() {}
    void setMaterialState(eMaterialState* ms);
    bool isA3DEnabled() const;
    // The global ambient colour of the frame, for the combiner's registers.
    void setGlobalAmbient(const ePoint4& c);

    // Culling and opacity.
    void setCullFace(int mode);
    void setInvertCullFaceSign(bool on);
    void syncCullFace();
    float pushOpacity(float f);
    void popOpacity(float previous);
    void setNodeTransp(bool on);

    // Fog and environment.
    void setFogEnv(eFogEnv* fe);
    void enableFogColorOverride(bool on) { fogColorOverrideEnabled = on; }
    void setFogColorOverride(unsigned int rgba);
    void pushEnvironment(eEnvironment*& out) { out = currentEnvironment; }
    void popEnvironment(eEnvironment* e) { currentEnvironment = e; }

    // 2-D and occlusion modes (brackets that do not nest).
    void beginOrtho2D(float left, float right, float bottom, float top);
    void endOrtho2D();
    void beginOccMode(const ePoint4& sPlane, const ePoint4& tPlane);
    void xformTexGenAndBeginOccMode(const ePoint4& origin, const ePoint4& sAxis, const ePoint4& tAxis);
    void endOccMode();

    // Only the depth-write record changes; no graphics call.
    void enableDepthTest() { depthWrite = true; }
    void disableDepthTest() { depthWrite = false; }

    // Instanced batches.
    eMultiMatrix* queueBatch(eGeoSet* g, eMaterial* m, eEnvironment* e);
    void flushMultiMatrix(eEnvironment* env);

    // Operations with nothing observable on this platform.
    void disableTexture() {}
    void drawTextureCache() {}
    void setTexParameters(int, int) {}
    void setProxyInstancingEffect() {}
    void setGrassInstancingEffect() {}
    void setBlendFog(bool) {}

    int* getStats() { return stats; }
    void selectStatBlock(int block) { stats = statBlocks[block]; }
    int getStatBlockIndex() const { return int((stats - &statBlocks[0][0]) / NUM_STAT_COUNTERS); }

    // Fields, in the order of the draw context's record.
    int frameCounters[NUM_FRAME_COUNTERS]; // [1] modelview loads, [2] environments drawn
    int* stats;
    int statBlocks[NUM_STAT_BLOCKS][NUM_STAT_COUNTERS];
    int frameNumber;
    eMaterial* currentMaterial; // not counted
    int currentPass;            // -1: the next bind reaches the graphics processor
    unsigned int currentFlags;
    float alphaRef;
    eMaterialState* currentMaterialState;
    bool nodeTransparent;
    bool depthWrite;
    bool invertCullFaceSign;
    int cullMode;
    eTransform* currentTransform;
    eTransform* loadedTransform;
    eEnvironment* currentEnvironment;
    eFogEnv* currentFogEnv;
    bool fogColorOverrideEnabled;
    unsigned char fogColorOverride[4];
    int cullState;
    float opacity;
    eObserver* observer;
    unsigned int passMask;
    float texAnimTime;
    eTexTransform* texTransforms[NUM_TEX_SLOTS];
    eMaterial* simpleMaterials[3]; // counted; the built-in untextured materials
    eArray<eMultiMatrix*> batches;
    eMatrixStack modelview;

    ePoint4 frustumPlanes[6];
    ePoint4 guardPlanes[4];
    eMatrix4 perspective;

    // Operations of the modules above the draw context. Each is optional:
    // without it the step it stands for does nothing.
    struct Hooks
    {
        // The observer loads the projection and the view (entry 0 and the top
        // of the stack) and hands over its planes (setViewPlanes).
        void (*applyObserver)(eObserver* o, eDrawContext* dc) = nullptr;
        // The uniform scale of a transform's world placement (mirroring).
        float (*transformWorldScale)(const eTransform* t) = nullptr;
        // The colour of a fog environment (three floats 0..1).
        void (*fogEnvColor)(const eFogEnv* fe, float rgb[3]) = nullptr;
        // Draws k instances of a geoset's compiled triangles with the given
        // instance matrices (k at most eMultiMatrix::INSTANCES_PER_CALL).
        void (*drawInstances)(eDrawContext* dc, eGeoSet* g, const eMatrix4* matrices, int k) = nullptr;
        // True while the user interface's orthographic node draws.
        bool (*isInOrthoNode)() = nullptr;
    };
    static Hooks _Hooks;

private:
    // The debug key 'A' switches texturing off after every bind.
    void debugTextureSwitch();
};

// What the draw context last gave the graphics processor, read back by the
// immediate mode, the overlays and geometry drawing. It lives as long as the
// program; the material binding, the immediate mode's depth calls and the
// texture transforms keep it current.
struct DrawState
{
    // The depth compare function and depth-write switch last given.
    int currentDepthFn;
    unsigned char currentDepthWrite;
    // The last texture matrix loaded for each texture-coordinate slot (3 x 4,
    // rows of four); geometry that generates coordinates reads slot 0.
    float lastTexTransform[eDrawContext::NUM_TEX_SLOTS][3][4];
};
extern DrawState g_drawState;

// The texture matrix last loaded for a texture-coordinate slot by a texture
// transform (3 rows of 4), which geometry drawing code reads.
const float (*getLastTexTransform(int slot))[4];

// Programs the fog colour register; fog itself stays off.
void setGXFog(eFogEnv* fe, const unsigned char colour[4]);

// One-time default state of the graphics processor; runs before the draw
// context is constructed.
void drawInit();

// Colour channel 0 lit by the lights of the mask: ambient from the vertex
// colour, material from the register, clamped diffuse, spot attenuation;
// alpha channel 0 unlit.
void setColor0ChannelCtrl(unsigned int lightMask);

// A colour of three floats 0..1 as four bytes: each of r, g, b times 255
// truncated toward zero (no clamping), alpha 255.
void toGXColor(const ePoint3& c, unsigned char out[4]);
