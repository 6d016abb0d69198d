// eCameraIsectAction: the scene geometry between the camera's eye and the
// point it looks at. The broad phase hands it every collider whose box meets
// the camera's box; triangles become polygons clipped to the wedge the
// camera's sphere (radius 29) sweeps from the eye to the target, sorted to
// the left and right of the line of sight; sphere and cylinder nodes add a
// small yaw and pitch deflection. The collision response reads the results
// to decide how to move the eye.
//
// One instance (g_cameraIsect.action) serves every call: all results live in
// fixed arrays inside it, so a query never allocates.
#pragma once

#include "engine/app/Application.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Plane.h"

class eCameraResponseContext;

class eCameraIsectAction : public eIsectAction, public ePostDrawCallback
{
public:
    enum ClipPlaneEnum
    {
        Bottom = 0,
        Top,
        Right,
        Left,
        Near,
        Far,
        NumClipPlanes
    };
    enum
    {
        MAX_POLYS = 68,
        MAX_VERTS = 12,
        FIRST_SLOT = 9
    };
    static constexpr float SPHERE_RADIUS = 29.0f;

    struct PolyVertex
    {
        float x, y, z;
        unsigned int planeMask;
        ePoint3 pos() const { return ePoint3(x, y, z); }
    };
    struct PolyInfo
    {
        PolyVertex vertices[MAX_VERTS];
        ePlane plane;
        int first;
        int count;
        unsigned int planeMask;
    };

    eCameraIsectAction();

    void recomputeClipPlanes(const ePoint3& eye, const ePoint3& target, float);
    // Clears the counters, lists and deflections of one call.
    void resetResults();
    void clipPolySetToPlane(PolyInfo** list, int n, const ePlane& p);
    float findMinDistToPlane(PolyInfo** list, int n, const ePlane& p);
    float findMaxDistToPlane(PolyInfo** list, int n, const ePlane& p);
    void responseSphere(const ePoint3& centre, float radius);
    static const char* clipMaskToString(int mask);
    void printItOut();
    static bool isInDebugMode();

    // The collision response: gathers the geometry around the line from
    // desiredEye to target and writes the eye it settles on; false when every
    // response failed (the eye is then the working desired eye).
    bool main(ePoint3& eye, int& clipMask, eCameraResponseContext* rc, const ePoint3& desiredEye,
              const ePoint3& spareEye, const ePoint3& target, const ePoint3& spareTarget, eALBox* box,
              bool rdTuning, bool skipWater, float wantedDistance, bool noDeflection, float dt);
    // The steps of main, in order.
    void setResponseType(int code);
    ePoint3 autoYawedEye(const ePoint3& A, const ePoint3& desiredEye, float dt) const;
    void gatherAround(ePoint3& B, const ePoint3& A, const ePoint3& desiredEye, eALBox* box, bool noDeflection);
    bool respondToClipping(ePoint3& eye, const ePoint3& B, const ePoint3& A);
    void respondToOneSide(ePoint3& eye, const ePoint3& B, const ePoint3& A, bool right, bool b, bool t);
    void respondFromBelow(ePoint3& eye, const ePoint3& B, const ePoint3& A);
    bool pullIn(ePoint3& eye, const ePoint3& B, const ePoint3& A);
    void easeYawVelocity(float dt);
    void yawRotate(ePoint3& out, const ePoint3& E, const ePoint3& T, ClipPlaneEnum plane, PolyInfo** list, int n,
                   bool sweepBehind);
    void pitchRotateDown(ePoint3& out, const ePoint3& E, const ePoint3& T, PolyInfo** list, int n);
    void pitchRotateUp(ePoint3& out, const ePoint3& E, const ePoint3& T, PolyInfo** list, int n);
    bool radiusDecreasing(ePoint3& out, const ePoint3& E, const ePoint3& T, PolyInfo** list, int n, bool allowClose,
                          float wantedDistance, bool);
    bool floorDown(ePoint3& out, const ePoint3& E, const ePoint3& T);
    void responseSpherePoly(float& t, const ePoint3& start, const ePoint3& dir, const PolyInfo& poly);
    float solveRDEdgeResponse(const ePoint3& start, const ePoint3& dir, const ePoint3& a, const ePoint3& b);
    // Whether the "cameraCDR disabled." line has been printed in this run.
    static bool _disabledReported;
    static bool _degenerateEdgeReported;

    // eIsectAction
    eBox3 getBox() override { return _queryBox; }
    void localizeShapeBound() override;
    int isectMesh(eTriMesh* mesh) override;
    int processMesh(eTriMesh* mesh) override;
    int isectMeshChecker(eCollisionMesh* gadget) override;
    int isectSphNode(eSphNode* node) override;
    int isectCylNode(eCylNode* node) override;
    int processTri(eTriMesh* mesh, int p, int p1, int p2) override;
    void postDraw(eDrawContext*) override {}
    void drawShape(const ePoint3&, const ePoint3&) {}
    void ePlane_draw(const ePlane&) {}
    void ePlane_draw3(const ePlane&, const ePoint3&) {}

    // Whether the overflow line has been printed in this run.
    static bool _overflowReported;

    bool _skipWater = false;
    bool _rdTuning = false;
    ePlane _clipPlanes[NumClipPlanes];
    ePlane _middlePlane;
    ePlane _nearBandPlane;
    bool _nearOnlyMesh = false;
    ePoint3 _eyeToTarget;
    ePoint3 _forward;
    ePoint3 _side;
    ePoint3 _up;
    eBox3 _queryBox;
    eSRP _meshToWorld;
    PolyInfo _polys[MAX_POLYS];
    int _numPolys = 0;
    int _numVerts = 0;
    int _clipMask = 0;
    int _numPolysInside = 0;
    PolyInfo* _leftPolys[MAX_POLYS];
    int _numLeftPolys = 0;
    PolyInfo* _rightPolys[MAX_POLYS];
    int _numRightPolys = 0;
    int _numStraddling = 0;
    ePoint3 _target;
    ePoint3 _eye;
    int _yawDirection = 0;
    ePlane _eyePlane;
    float _eyeTargetDistance = 0.0f;
    float _yawDeflection = 0.0f;
    float _pitchDeflection = 0.0f;
    bool _noDeflection = false;
    float _nearMargin = 30.0f;
    float _dt = 0.0f;
    int _numTris = 0;
    eCameraResponseContext* _rc = nullptr;

private:
    // The part of a polygon on the inner side of p, as a copy.
    static bool clippedCopy(PolyInfo& out, const PolyInfo& in, const ePlane& p);
    // Clips one polygon in place; false when fewer than 3 vertices remain.
    static bool clipPoly(PolyInfo& poly, const ePlane& p, unsigned int newBit);
};

// The one instance, for the length of the program.
struct CameraIsectState
{
    eCameraIsectAction action;
};
extern CameraIsectState g_cameraIsect;
