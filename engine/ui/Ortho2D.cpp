#include "engine/ui/Ortho2D.h"

#include "engine/app/FSMeshFX.h"
#include "engine/app/PostProcess.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Observer.h"

E_TYPE_IMPL(eOrtho2D, eGroup, 0xaacc, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eInputHelper, eRefCounter, 0x9031112, TYPE_CLASS, &eObject::handler, nullptr, 0)

Ortho2DState g_ortho2D;

namespace
{

// The draw context restores the overlay's projection after its own 2-D
// drawing while an overlay draws; mesh effects hang their content under an
// overlay of their own extent.
eGroup* newOverlay(float left, float right, float bottom, float top)
{
    eOrtho2D* o = new eOrtho2D();
    o->setUseDefaultSettings(false);
    o->setLeftRight(left, right);
    o->setBottomTop(bottom, top);
    return o;
}


void loadProjection(const float* m, gfxProjectionType type)
{
    gfxMtx44 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p[r][c] = m[4 * c + r];
    gfxSetProjection(p, type);
}

} // namespace

bool isInOrthoNode()
{
    return g_ortho2D.isInOrthoNode;
}

void installOrthoOverlay()
{
    eDrawContext::_Hooks.isInOrthoNode = &isInOrthoNode;
    eFSMeshFX::_Hooks.newOverlay = &newOverlay;
}

eOrtho2D::eOrtho2D()
    : _left(0.0f), _right(ORTHO_W), _bottom(ORTHO_H), _top(0.0f), _useDefaultSettings(true), _applyPostProcess(false),
      _preDrawInterfaceCallback(nullptr)
{
}

int eOrtho2D::vfCull(eDrawContext*)
{
    return CULL_INSIDE;
}

void eOrtho2D::innerDraw(eDrawContext* dc)
{
    // Instanced batches of the 3-D scene go first.
    dc->flushMultiMatrix(nullptr);
    // The post-process belongs to the second of the scene's two passes.
    if (_applyPostProcess && (dc->passMask & DC_PASS_TRANSPARENT))
    {
        applyPostProcessFX();
        if (_preDrawInterfaceCallback)
            _preDrawInterfaceCallback->preDrawInterface(dc);
    }
    int* const sceneStats = dc->stats;
    dc->selectStatBlock(OVERLAY_STAT_BLOCK);
    if (_useDefaultSettings)
    {
        // Read anew, so the overlay follows a change of aspect ratio.
        _left = 0.0f;
        _right = ORTHO_W;
        _bottom = ORTHO_H;
        _top = 0.0f;
    }
    g_ortho2D.isInOrthoNode = true;
    g_drawState.currentDepthFn = GFX_ALWAYS;
    gfxSetZMode(true, GFX_ALWAYS, dc->depthWrite);

    dc->syncTransform();
    dc->modelview.push();
    dc->modelview.loadIdentity();
    dc->modelview.ortho2D(_left, _right, _bottom, _top);
    // The whole 2-D mapping lives in the modelview; the projection is the
    // unit cube.
    gfxMtx44 unit;
    gfxMtxOrtho(unit, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    gfxSetProjection(unit, GFX_ORTHOGRAPHIC);
    dc->applyModelviewTop();
    g_ortho2D.currentOrthoTM = dc->modelview.getTop();

    eGroup::innerDraw(dc);

    loadProjection(g_observer._ProjectionMatrix, GFX_PERSPECTIVE);
    dc->dirtyTransform();
    dc->modelview.pop();
    g_drawState.currentDepthFn = GFX_LEQUAL;
    gfxSetZMode(true, GFX_LEQUAL, dc->depthWrite);
    dc->stats = sceneStats;
    g_ortho2D.isInOrthoNode = false;
}
