#include "game/fx/ShadowVolumeNode.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Box.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "game/fx/VolumeData.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"
#include "platform/os/osPerf.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"

#include <algorithm>

E_TYPE_IMPL(eSimpleShadow, eNode, 0x38ad0301, TYPE_ABSTRACT, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eShadowVolume, eSimpleShadow, 0x38ad0302, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eShadowCtrl, eNode, 0x38ad0303, TYPE_CLASS, &eNode::handler, nullptr, 0)

const unsigned char E_SHADOW_ALPHA_0x20 = 0x20;
constinit ShadowPassState g_shadowPass;
unsigned char eSimpleShadow::_ShadowCount = 0;
bool eSimpleShadow::_PerfReported = false;
unsigned char eShadowCtrl::_WasBegin = 0;

namespace
{
const gfxColor kTransparentBlack{0, 0, 0, 0};

void loadIdentityPosition()
{
    gfxMtx34 id;
    gfxMtxIdentity(id);
    gfxLoadPosMtx(id, GFX_PNMTX0);
    gfxSetCurrentMtx(GFX_PNMTX0);
}
} // namespace

// ---------------------------------------------------------------------------
// The pass

void stencilColor(float, float, float, int mode)
{
    gfxSetBlendMode(mode, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
}

void beginShadowPass(eDrawContext* dc, eMaterial* material)
{
    // The volumes' pixels are gathered from here: only they can have left
    // alpha away from its cleared value.
    gfxResetAlphaBounds();
    dc->setMaterial(material, 0);
    // Every fragment brings alpha 4 and no colour.
    gfxSetTevColor(GFX_TEVREG1, gfxColor{4, 4, 4, 4});
    gfxSetNumChans(0);
    gfxSetNumTexGens(0);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ONE);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_A1);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetColorUpdate(false);
    gfxSetAlphaUpdate(true);
    glDepthMask(0);
    stencilColor(0, 0, 0, GFX_BM_BLEND);
    dc->setCullFace(GFX_CULL_BACK);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX16);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
}

void drawRect(float x, float y, float w, float h)
{
    glBegin(GFX_TRIANGLESTRIP);
    glVertex3f(x, y, 0.5f);
    glVertex3f(x + w, y, 0.5f);
    glVertex3f(x, y + h, 0.5f);
    glVertex3f(x + w, y + h, 0.5f);
    glEnd();
}

// What follows a pass that draws nothing is drawn as before it: not added,
// and with depth writes (the draw context's material cache believes so).
static void endPassState()
{
    gfxSetColorUpdate(true);
    gfxSetAlphaUpdate(false);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    glDepthMask(1);
    glDepthFunc(GFX_LEQUAL);
}

void applyShadowPass(eDrawContext* dc, const ePoint4&)
{
    if (!eSimpleShadow::_ShadowCount)
    {
        endPassState();
        return;
    }
    eSimpleShadow::_ShadowCount = 0;
    // The two rectangles cover only what the volumes covered: elsewhere alpha
    // holds its cleared value, which the darkening leaves unchanged.
    uint32_t scLeft, scTop, scWidth, scHeight;
    gfxGetScissor(&scLeft, &scTop, &scWidth, &scHeight);
    int left, top, right, bottom;
    const bool any = gfxGetAlphaBounds(&left, &top, &right, &bottom);
    left = std::max(left, int(scLeft));
    top = std::max(top, int(scTop));
    right = std::min(right, int(scLeft + scWidth));
    bottom = std::min(bottom, int(scTop + scHeight));
    // With no volume pixel in the scissor nothing is darkened: the same
    // rectangles go through an empty scissor, so that the state left behind
    // is the same either way. What follows must not draw differently for
    // where the volumes fell (with the channels left at none, for one, the
    // next unlit picture would have no colour).
    if (any && left < right && top < bottom)
        gfxSetScissor(uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top));
    else
        gfxSetScissor(scLeft, scTop, 0, 0);
    dc->beginOrtho2D(0.0f, 1.0f, 0.0f, 1.0f);
    dc->setMaterial(nullptr, 0);
    // The rectangle's own colour, unlit.
    gfxSetNumChans(1);
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, GFX_LIGHT_NULL, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetNumTexGens(0);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    glDepthMask(0);
    glDepthFunc(GFX_LEQUAL);
    gfxSetCullMode(GFX_CULL_NONE);
    // Keep only the shadow bit of alpha (colour writes are still off).
    gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND);
    glColor4ub(0, 0, 0, E_SHADOW_ALPHA_0x20);
    drawRect(0.0f, 0.0f, 1.0f, 1.0f);
    // colour = colour (1 - alpha / 255), undithered: pixels outside every
    // volume are written back exactly as they were.
    const bool dither = gfxGetDither();
    gfxSetDither(false);
    gfxSetColorUpdate(true);
    gfxSetAlphaUpdate(false);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY);
    glColor4ub(kTransparentBlack.r, kTransparentBlack.g, kTransparentBlack.b, kTransparentBlack.a);
    drawRect(0.0f, 0.0f, 1.0f, 1.0f);
    gfxSetDither(dither);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    glDepthMask(1);
    glDepthFunc(GFX_LEQUAL);
    dc->cullMode = -1; // the cache no longer matches the graphics state
    dc->endOrtho2D();
    gfxSetScissor(scLeft, scTop, scWidth, scHeight);
}

// ---------------------------------------------------------------------------
// eSimpleShadow

eSimpleShadow::eSimpleShadow() : geoSet(nullptr) {}

eSimpleShadow::~eSimpleShadow() = default;

void eSimpleShadow::innerDraw(eDrawContext* dc)
{
    // The first shadow drawn in a run is measured with the processor's
    // counters, in all and per triangle; later ones are not.
    const bool measure = !_PerfReported;
    _PerfReported = true;
    if (measure)
        osPerfStart();
    drawVolumeTwice(dc);
    if (!measure)
        return;
    const osPerfCounts c = osPerfStop();
    const int tris = geoSet ? geoSet->computeNumTris() : 0;
    const double per = tris > 0 ? double(tris) : 1.0;
    dprintf("<%lld loadstores / %lld miss cycles / %lld cycles / %lld Instructions>\n", c.loadStores, c.missCycles,
            c.cycles, c.instructions);
    dprintf("<%.1f loadstores / %.1f miss cycles / %.1f cycles / %.1f Instructions>\n", double(c.loadStores) / per,
            double(c.missCycles) / per, double(c.cycles) / per, double(c.instructions) / per);
}

void eSimpleShadow::drawVolumeTwice(eDrawContext* dc)
{
    eNode::innerDraw(dc);
    _ShadowCount = 1;
    dc->syncTransform();
    preDrawShadowVolume(dc);
    // Depth fail: only fragments behind the visible surface count.
    glDepthFunc(GFX_GREATER);
    dc->setCullFace(GFX_CULL_FRONT);
    stencilColor(0, 0, 0, GFX_BM_BLEND);
    drawShadowVolume(dc);
    if (g_shadowPass.displayList && g_shadowPass.displayListSize > 0)
        gfxCallDisplayList(g_shadowPass.displayList, uint32_t(g_shadowPass.displayListSize));
    dc->setCullFace(GFX_CULL_BACK);
    stencilColor(0, 0, 0, GFX_BM_SUBTRACT);
    if (g_shadowPass.displayList && g_shadowPass.displayListSize > 0)
        gfxCallDisplayList(g_shadowPass.displayList, uint32_t(g_shadowPass.displayListSize));
    glDepthFunc(GFX_LEQUAL);
    postDrawShadowVolume(dc);
}

void eSimpleShadow::drawCap(ePoint3* p, int n, bool front)
{
    glBegin(GFX_TRIANGLESTRIP);
    for (int k = 0; k < n; ++k)
    {
        const int i = (k & 1) ? n - 1 - k / 2 : k / 2;
        const ePoint3& v = p[front ? i : n - 1 - i];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void eSimpleShadow::drawShadowVolume(eDrawContext*) {}
void eSimpleShadow::preDrawShadowVolume(eDrawContext*) {}
void eSimpleShadow::postDrawShadowVolume(eDrawContext*) {}

// ---------------------------------------------------------------------------
// eShadowVolume

namespace
{
// A model's prepared shadow mesh.
struct ModelShadowData : eModelShadowData
{
    ~ModelShadowData() override
    {
        if (consoleVolume)
            freeWiiShadowVolume(consoleVolume);
        delete[] tris;
    }
    eSVTri* tris = nullptr;
    void* consoleVolume = nullptr;
};
} // namespace

void buildModelShadowData(eModel* model)
{
    if (!model || model->shadowVolumeData || model->shadowMeshIndex < 0 ||
        model->shadowMeshIndex >= model->meshes.length())
        return;
    const eModelMesh& m = model->meshes[model->shadowMeshIndex];
    eGeoSet* g = m.geoSet.get();
    if (!g)
        errorf("Shadow mesh of model '%s' has no geometry.", model->name.c_str());
    ModelShadowData* d = new ModelShadowData();
    model->shadowVolumeData = d;
    d->tris = buildVolumeData(g, m.skin.get(), model->meshNames[model->shadowMeshIndex].c_str());
    d->consoleVolume = buildWiiShadowVolume(g, d->tris);
    // Welding renumbered the vertices: the skinning input follows them.
    g->deleteDList();
    g->compileDList(nullptr, m.skin.get());
    if (theGlobalSettings.isDebugFX())
        dprintf("INFO: shadow: model %s: tc=%i, vc=%i\n", model->name.c_str(), g->computeNumTris(),
                g->getNumVerts());
}

eShadowVolume::eShadowVolume(eModelCache* cache)
    : modelview(eMatrix4::identityMatrix), volumeData(nullptr), modelCache(cache), modifier(nullptr),
      consoleVolume(nullptr)
{
    flags |= DC_PASS_OPAQUE;
}

eShadowVolume::eShadowVolume(eTriMesh* m, bool)
    : mesh(m), modelview(eMatrix4::identityMatrix), volumeData(nullptr), modelCache(nullptr), modifier(nullptr),
      consoleVolume(nullptr)
{
    geoSet = m->getGeoSet();
    modifier = m->getModifier();
    flags |= DC_PASS_OPAQUE;
    if (!geoSet)
        errorf("Shadow mesh '%s' has no geometry.", m->getFullName().c_str());
    // The volume data rewrites the geo set: a shared one is copied first.
    if (geoSet->getRefCount() > 1)
    {
        eCloner cloner;
        eGeoSet* copy = static_cast<eGeoSet*>(cloner.cloneObject(geoSet));
        m->setGeoSet(copy);
        geoSet = copy;
    }
    volumeData = buildVolumeData(geoSet, modifier, m->getName().c_str());
    if (theGlobalSettings.isDebugFX())
        dprintf("INFO: shadow: %s: tc=%i, vc=%i\n", m->getFullName().c_str(), geoSet->computeNumTris(),
             geoSet->getNumVerts());
    consoleVolume = buildWiiShadowVolume(geoSet, volumeData);
    geoSet->flags |= 0x4000;
    m->setVisible(false);
}

eShadowVolume::~eShadowVolume()
{
    if (modelCache)
        return; // the model's
    if (consoleVolume)
        freeWiiShadowVolume(consoleVolume);
    delete[] volumeData;
}

void eShadowVolume::recomputeSphBound()
{
    setSphBound(eSphere(ePoint3(0.0f), 1e9f));
}

void eShadowVolume::preDrawShadowVolume(eDrawContext* dc)
{
    if (modelCache)
    {
        // The cache's matrices hold the view and the actor's placement: a
        // skinned shadow mesh comes out in view space, a rigid one moves
        // with its xform's matrix.
        modelCache->rebuildUsingTopAndSRP(dc);
        eModelCache::_Active = modelCache;
        eModel* model = modelCache->model;
        const ModelShadowData* d =
            model ? static_cast<const ModelShadowData*>(model->shadowVolumeData) : nullptr;
        geoSet = nullptr;
        modifier = nullptr;
        volumeData = nullptr;
        consoleVolume = nullptr;
        modelview = eMatrix4::identityMatrix;
        if (d)
        {
            const eModelMesh& m = model->meshes[model->shadowMeshIndex];
            geoSet = m.geoSet.get();
            modifier = m.skin.get();
            volumeData = d->tris;
            consoleVolume = d->consoleVolume;
            if (!modifier && m.xformIndex < modelCache->capacity && modelCache->xformMatrices)
                modelview = modelCache->xformMatrices[m.xformIndex];
        }
    }
    else
    {
        eTransform* parent = mesh ? mesh->getParentTransform() : nullptr;
        const eMatrix4 world = parent ? parent->getSRP().toMatrix4() : eMatrix4::identityMatrix;
        modelview = dc->modelview.getView().matrix * world;
    }
    if (modifier && geoSet)
    {
        // The deformed points must exist on the processor's side.
        modifier->evalState(geoSet);
    }
    loadIdentityPosition();
}

void eShadowVolume::drawShadowVolume(eDrawContext*)
{
    g_shadowPass.edgeCount = 0;
    if (!geoSet || !consoleVolume)
    {
        // A model shown without a prepared shadow mesh casts nothing.
        g_shadowPass.displayList = nullptr;
        g_shadowPass.displayListSize = 0;
        return;
    }
    const eShadowVolumeList l = processWiiShadowVolume(geoSet, consoleVolume, modelview);
    g_shadowPass.displayList = l.list;
    g_shadowPass.displayListSize = l.size;
}

void eShadowVolume::postDrawShadowVolume(eDrawContext* dc)
{
    if (modifier && geoSet)
    {
        modifier->postDraw(geoSet);
        g_triSet.skinnedVertsActiveBuffer = nullptr;
    }
    dc->dirtyTransform();
}

// ---------------------------------------------------------------------------
// eShadowCtrl

eShadowCtrl::eShadowCtrl(const eString& n, bool begin, eMaterial* m) : isBegin(begin), material(m)
{
    setName(n);
    flags |= DC_PASS_OPAQUE;
}

eShadowCtrl::~eShadowCtrl() = default;

void eShadowCtrl::recomputeSphBound()
{
    setSphBound(eSphere(ePoint3(0.0f), 1e6f));
}

void eShadowCtrl::innerDraw(eDrawContext* dc)
{
    eNode::innerDraw(dc);
    dc->flushMultiMatrix(nullptr);
    if (isBegin)
    {
        if (_WasBegin)
            errorfAt("shadows.inl", 0, "no endShadowPass.");
        _WasBegin = 1;
        beginShadowPass(dc, material.get());
        return;
    }
    if (!_WasBegin)
        errorfAt("shadows.inl", 0, "no beginShadowPass.");
    _WasBegin = 0;
    stencilColor(0, 0, 0, GFX_BM_BLEND);
    dc->setMaterial(nullptr, 0);
    applyShadowPass(dc, ePoint4(0, 0, 0, 0));
    dc->setCullFace(2);
    dc->setCullFace(1);
}
