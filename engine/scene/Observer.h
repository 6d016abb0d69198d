// eObserver: the camera of the scene graph. A transform that knows its
// projection (perspective or orthographic), its near and far range, and its
// orientation as pitch and yaw with the derived direction, up and right
// vectors. When a frame begins the draw context applies it: the observer
// loads the projection, sets the viewing matrix and rebuilds the view-frustum
// planes that culling and portal visibility test against. It also gives
// billboards the rotations that turn them towards it.
//
// Conventions: world z is up; the orientation maps local x to `right`, local
// y to `dir` (the viewing direction) and local z to `up`. The local rotation
// is that orientation turned by -90 degrees about `right`, so that the
// node's -z axis looks along `dir` as the graphics layer expects. Angles of
// the interface are in degrees.
//
// eCameraCtrl is the base of the controllers that move an observer every
// update (the free pad camera, the game's path and follow cameras).
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/scene/Transform.h"

class eObserver;
class ePivot;

class eCameraCtrl : public eRefCounter
{
    E_TYPE(eCameraCtrl)
public:
    // Places the observer for this update.
    virtual void eval(eObserver* observer, float dt, float t) = 0;
    virtual void setTarget(ePivot*) {}
    virtual void reset(eObserver*) {}
};

class eObserver : public eTransform
{
    E_TYPE(eObserver)
    E_HANDLER(eObserver)
public:
    // Flag bits owned by observers: the two billboard caches are valid.
    enum : unsigned int
    {
        Z_BILLBOARD_VALID = 0x00010000,
        FULL_BILLBOARD_VALID = 0x00020000
    };
    // Frustum planes, in camera space (x right, y up, looking along -z).
    enum
    {
        PLANE_BOTTOM,
        PLANE_TOP,
        PLANE_LEFT,
        PLANE_RIGHT,
        PLANE_NEAR,
        PLANE_FAR
    };

    // Named "Observer" whatever the name given; perspective with a
    // vertical field of view of 75 degrees, range 32 to 220000.
    eObserver(const eString& name, const ePoint3& position, float pitch, float yaw);
    eObserver() : eObserver(eString("observer"), ePoint3(0.0f), 0.0f, 0.0f) {}
    eObserver(eObserver& source, eCloner& cloner);
    ~eObserver() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    // The controller's step (unless the clock is paused), then the
    // transform's.
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;

    // --- In slot order after the transform's ---
    // Holds the controller; null or the one already held changes nothing.
    virtual void attachCtrl(eCameraCtrl* c);
    virtual void detachCtrl();
    virtual eCameraCtrl* getCtrl() { return ctrl; }
    virtual void setLookAtTarget(ePivot*) {}
    virtual bool hasSlaveCamera() const { return false; }
    virtual eTransform* getFollowTarget() const { return nullptr; }
    // The controller's evaluation; returns false.
    virtual bool stepObserver(float dt, float t);
    virtual void preRestart() {}

    void drawStats(int, int) {}

    // Projection and range.
    void setPersp(float fovYDegrees);
    void setOrtho(float left, float right, float bottom, float top);
    void setRange(float nearDist, float farDist);
    bool isOrtho() const { return ortho; }

    // Orientation.
    void setPitchYaw(float pitch, float yaw);
    // The pitch stays within -89..89; the yaw wraps at 360 keeping its sign.
    void rotate(float dPitch, float dYaw);
    // Pitch and yaw from the direction; the vector is then kept as given.
    void setDir(const ePoint3& d);
    // Pitch and yaw from the direction only.
    void setDirUpRight(const ePoint3& d, const ePoint3& u, const ePoint3& r);
    void setLookAt0(bool on) { lookAt0 = on; }

    // The frame's set-up, called when the draw context begins a frame:
    // projection, view and frustum planes.
    void apply(eDrawContext* dc);
    // Builds the projection, loads it into the graphics layer and keeps a
    // copy in g_observer._ProjectionMatrix.
    eMatrix4 applyProjection();
    // Rebuilds the frustum and guard planes.
    void setupFrustumClipPlanes();

    // The rotations that turn billboards towards the camera (about world z,
    // and fully), computed once per update.
    const eQuat& getZBindBillboardRot();
    const eQuat& getFullBillboard();

    ePoint4 frustumPlanes[6];
    ePoint4 guardPlanes[4];
    eRef<eCameraCtrl> ctrl;
    bool lookAt0;
    ePoint3 lookAtPoint;
    bool ortho;
    float orthoRight, orthoLeft, orthoBottom, orthoTop;
    float fovY; // degrees
    float nearDist, farDist;
    ePoint3 dir;
    ePoint3 up;
    ePoint3 right;
    float pitch, yaw; // degrees
    eQuat zBillboardRot;
    eQuat fullBillboardRot;

    // What "cut_to_camera" needs of the game's camera nodes, installed by
    // their class: the vertical field of view in radians, the camera's local
    // position and the direction it looks in (towards its target when it has
    // one). False when the observer is no such camera. A game camera is an
    // observer; its own class lives above the scene, so the scene hands it
    // over as the observer it knows.
    struct Hooks
    {
        bool (*cameraView)(eObserver* camera, float& fovYRadians, ePoint3& position, ePoint3& direction) = nullptr;
        // The window, owned by the application layer, which installs these
        // at start-up: its size in pixels, its aspect and the projections
        // loaded into the graphics processor (returned column-major).
        // Without them the window is 640 x 480 at 4:3 and a projection is
        // a fatal error.
        int (*windowWidth)() = nullptr;
        int (*windowHeight)() = nullptr;
        float (*windowAspect)() = nullptr;
        eMatrix4 (*perspProjection)(float fovY, float aspect, float n, float f) = nullptr;
        eMatrix4 (*orthoProjection)(float top, float bottom, float left, float right, float n, float f) = nullptr;
    };
    static Hooks _Hooks;

    // The perspective and the frustum are built with fovY times this.
    static float _FovMultiplier;
};

// What the observers leave for the rest of the frame, for the program's
// length: how long the observer's controller took in its last update
// (seconds, for the frame's timing figures) and the projection last built by
// an observer, 16 floats column by column.
struct ObserverState
{
    float lastObserverTime = 0.0f;
    float _ProjectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern ObserverState g_observer;

// The quaternion of a rotation about a unit axis by an angle in degrees,
// through the engine's 16-bit angle units (truncated, saturating).
eQuat eObserver_axisRotation(const ePoint3& axis, float degrees);

extern unsigned int eObserver_ClassID;
extern unsigned int eCameraCtrl_ClassID;
