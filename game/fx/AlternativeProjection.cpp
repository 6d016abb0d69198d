/*
 * Draws a group under a temporary projection and puts the observer's own back afterwards.
 * innerDraw saves the range and field of view, calls setupDepthFov with the alternative values,
 * draws the children and calls it again with the saved ones. The depthless variant wraps that in
 * depth state changes and adds an optional extra target.
 */
#include "game/fx/AlternativeProjection.h"

#include "engine/app/FrameGlue.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/XRef.h"

E_TYPE_IMPL(eAlternativeProjection, eGroup, 0x7021910, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eDepthless, eAlternativeProjection, 0x443322ee, TYPE_CLASS, &eGroup::handler, nullptr, 0)

eAlternativeProjection::eAlternativeProjection()
    : fieldOfView(0.0f), farDistance(100000.0f), nearDistance(0.0f), clearDepth(false)
{
}

eAlternativeProjection::~eAlternativeProjection() = default;

void eAlternativeProjection::setupDepthFov(eObserver* o, eDrawContext* dc, float nearDist, float farDist, float fov)
{
    if (fov != 0.0f && !o->isOrtho())
        o->setPersp(fov);
    // Field of view and range go in first, because the projection and the clip planes depend on
    // them.
    o->setRange(nearDist, farDist);
    const eMatrix4 projection = o->applyProjection();
    o->setupFrustumClipPlanes();
    if (dc)
    {
        // The draw context culls with its own copy of the planes.
        dc->setViewPlanes(o->frustumPlanes, o->guardPlanes);
        if (!o->isOrtho())
            dc->setPerspective(projection);
    }
}

void eAlternativeProjection::innerDraw(eDrawContext* dc)
{
    eObserver* o = dc->observer;
    if (!o)
    {
        eGroup::innerDraw(dc);
        return;
    }
    const float savedNear = o->nearDist, savedFar = o->farDist, savedFov = o->fovY;
    if (clearDepth)
        gleClearDepthBuffer();
    // A near distance of 0 means the observer's: with its near at 2 and the default far, the range
    // is 2 to 100000.
    setupDepthFov(o, dc, nearDistance != 0.0f ? nearDistance : savedNear, farDistance, fieldOfView);
    eGroup::innerDraw(dc);
    setupDepthFov(o, dc, savedNear, savedFar, savedFov);
}

eDepthless::eDepthless() : xrefTarget(nullptr) {}

eDepthless::~eDepthless() = default;

void eDepthless::innerDraw(eDrawContext* dc)
{
    dc->setMaterial(nullptr, 0);
    dc->disableDepthTest();
    const unsigned int previous = gleGetSetDepthFunc(GFX_ALWAYS);
    eAlternativeProjection::innerDraw(dc);
    if (xrefTarget && (dc->passMask & DC_PASS_OPAQUE))
    {
        const unsigned int pass = dc->passMask;
        // The target is drawn during the opaque pass but sees a mask with the transparent bit in
        // place of the opaque one; the mask is then restored for whatever draws next.
        dc->passMask = (pass & ~unsigned(DC_PASS_OPAQUE)) | DC_PASS_TRANSPARENT;
        xrefTarget->innerDraw(dc, true);
        xrefTarget->cleanup();
        dc->passMask = pass;
    }
    dc->setMaterial(nullptr, 0);
    dc->enableDepthTest();
    gleGetSetDepthFunc(previous);
}
