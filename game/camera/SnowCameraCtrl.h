// eSnowCameraCtrl: the follow camera for riding or sliding over uneven
// snow. Its floor trace follows a smooth curved (PN) triangle through the
// hit triangle rather than the flat one, so faceted slopes do not make the
// view step; its target holds its height over dips and jumps and only
// climbs when the ground rises above it; and it stays calm while the actor
// is under a marked roof. The rest is the follow camera's.
#pragma once

#include "game/camera/FollowCameraCtrl.h"

class eGeometry;

class eSnowCameraCtrl : public eFollowCameraCtrl
{
    E_TYPE(eSnowCameraCtrl)
    E_HANDLER(eSnowCameraCtrl)
public:
    eSnowCameraCtrl();

    bool findFloor() override;
    void preEval(float dt, float t) override;
    ePoint3 getTargetPos() override;
    bool isTracePointUsed() override { return _relativeSteering || eFollowCameraCtrl::isTracePointUsed(); }
    void resetTargetPos() override;
    ePoint3 getCDRTargetPt(const ePoint3& eye) override;
    bool isLowPassFilterEnabled() override { return false; }
    void makeCut() override;
    void restart() override;
    bool disableRelativeSteering();

    // The point of the curved triangle through p[0..2] with normals n[0..2]
    // at barycentric weights a, b, c of those corners.
    static ePoint3 evalPNTriangle(const ePoint3 p[3], const ePoint3 n[3], float a, float b, float c);

    ePoint3 _snowTargetPos;
    int _holdFrames; // -1: not holding
    bool _relativeSteering;
    bool _disableNPatchTess;
    eFloatValue traceToTargetRatio;
    float _pathDirAmount; // accepted from scripts; the snow camera does not use it
    float _roofTime;

private:
    // The curved floor point for a floor hit at hit (world) on triangle tri
    // of geo; false leaves the flat hit point to the caller.
    bool curvedFloorPoint(eGeometry* geo, int tri, const ePoint3& hit, ePoint3& out);
};

// What the snow cameras share for the whole run: the missing-normals warning
// is printed once.
struct SnowCameraState
{
    bool noNormalsReported = false;
};
extern SnowCameraState g_snowCamera;

extern unsigned int eSnowCameraCtrl_ClassID;
