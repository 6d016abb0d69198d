// eCameraCtrl2: what the game camera asks of a gadget-based camera
// controller (the follow camera and its kinds). A pure interface that such a
// gadget carries as a second base; the game camera holds it uncounted, so a
// controller tells the game camera when it stops being current.
//
// eILookAtTarget: the one question a path camera asks of a camera target,
// where to look.
#pragma once

#include "engine/core/Point.h"

class eCamera;
class eCameraZonePacket;
class eTransform;
class eTypeInfo;
class eObject;

// How a spline camera picks its first position when it is cut or blended to.
enum ePathSearchType
{
    PATH_SEARCH_NONE = 0,
    PATH_SEARCH_BIDIR = 1,
    PATH_SEARCH_FWD = 2,
    PATH_SEARCH_BKW = 3
};

class eCameraCtrl2
{
public:
    // The innermost camera zone entered (its packet and the zone node's
    // parent transform), or none and none without one.
    virtual void setCameraZonePacket(eCameraZonePacket* packet, eTransform* zoneParent) = 0;
    // Prepares to be blended in: true asks for a blend, false for a cut.
    virtual bool makeBlend() = 0;
    // Goes to the ideal position at once.
    virtual void makeCut() = 0;
    // Restarts the target tracking (the target is not shown by the queue).
    virtual void resetTarget() = 0;
    virtual void eval(float dt) = 0;
    virtual ePoint3 getFinalEye() = 0;
    virtual ePoint3 getLookAtPt() = 0;
    virtual float getFovYAngle() = 0; // radians
    virtual float getRollAngle() = 0; // radians
    virtual void notifyCutToOtherCamera(eCamera* camera) = 0;
    // The controller seen as the requested class, or none.
    virtual eObject* queryInterface(const eTypeInfo* type) = 0;

protected:
    ~eCameraCtrl2() = default;
};

class eILookAtTarget
{
public:
    virtual ePoint3 getLookAtPt() = 0;

protected:
    ~eILookAtTarget() = default;
};
