// eAlternativeProjection: a group that draws its children under another far
// distance (and optionally another near distance and field of view), then
// gives the camera its own projection back, so that far scenery such as the
// sky is neither clipped by the camera's far plane nor culled against it.
// eDepthless also draws its children without depth test: they paint the
// background in their order and whatever draws later covers them. Both are
// stateless between frames: every change to the observer is undone within
// the same draw.
#pragma once

#include "engine/scene/Group.h"

class eObserver;
class eXRefTarget;

class eAlternativeProjection : public eGroup
{
    E_TYPE(eAlternativeProjection)
public:
    eAlternativeProjection();
    ~eAlternativeProjection() override;
    int vhandler(eMsg* msg) override { return eGroup::handler(this, msg); }
    void innerDraw(eDrawContext* dc) override;

    void setAltDepthFar(float f) { farDistance = f; }
    float getAltDepthFar() const { return farDistance; }
    // The observer's projection and planes (and the draw context's copy of
    // the planes) for this range and field of view; a field of view of 0, or
    // an orthographic observer, keeps the projection's shape.
    static void setupDepthFov(eObserver* o, eDrawContext* dc, float nearDist, float farDist, float fov);

    float fieldOfView; // 0: the observer's
    float farDistance;
    float nearDistance; // 0: the observer's
    bool clearDepth;
};

class eDepthless : public eAlternativeProjection
{
    E_TYPE(eDepthless)
public:
    eDepthless();
    ~eDepthless() override;
    int vhandler(eMsg* msg) override { return eGroup::handler(this, msg); }
    void innerDraw(eDrawContext* dc) override;

    eXRefTarget* xrefTarget; // not counted; drawn after the children
};

extern unsigned int eAlternativeProjection_ClassID;
