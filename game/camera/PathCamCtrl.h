// ePathCamCtrl: the controller of a placed camera (its master). Without a
// spline it puts the observer it drives at the master's place, looking at
// the master's target node or along the master's view. When the master is
// animated along a spline, the observer rides that spline instead, frame by
// frame at the parameter where its distance to the followed target equals
// the master's optimal distance. Every search over the spline is bounded, so
// a degenerate spline costs a warning, never a hung frame.
#pragma once

#include "engine/core/Ref.h"
#include "game/camera/CameraCtrl2.h"
#include "engine/scene/Observer.h"

class eCamera;
class eBezierSplineNode;

class ePathCamCtrl : public eCameraCtrl
{
    E_TYPE(ePathCamCtrl)
    // "setSideMoveLimits" (an eFloatPair) sets the side limits; the master
    // camera offers its messages here first.
    E_HANDLER(ePathCamCtrl)
public:
    static int _InstanceCount;
    static int _RecursionDepth;
    // Spline evaluations (points and tangents) made by the searches; read by
    // the benchmark to show how far a call stays below its bound.
    static long long _Evaluations;

    ePathCamCtrl();
    explicit ePathCamCtrl(eCamera* master);
    ~ePathCamCtrl() override;

    void serialize(eArchive& ar) override;
    // A copy for a copied master: master and path through the cloner, no
    // camera target, back at the start of the path.
    eObject* clone(eCloner& cloner) override;
    void eval(eObserver* obs, float dt, float t) override;
    void setTarget(ePivot*) override;
    void reset(eObserver* obs) override { reset2(obs, PATH_SEARCH_NONE); }
    // The parameter and the camera target in the state archive, 32 bits
    // each; the target travels as a handle into the table of live targets,
    // so a state written in one run resolves to the same target in it.
    void swapState(eArchive& ar);
    void setCameraTarget(eILookAtTarget* t) { cameraTarget = t; }
    void setSideMoveLimits(float lo, float hi)
    {
        sideMin = lo;
        sideMax = hi;
    }
    // Restarts on the observer, picking the first position as asked.
    void reset2(eObserver* obs, ePathSearchType type);
    // True once the camera may hand the picture back to the follow camera.
    bool canDetach();
    eCamera* masterCma() const { return master; }

    // The target's look-at point raised by the master's look-at height.
    ePoint3 targetPos();
    float targetDistance(ePoint3 p, ePoint3 t, float param);
    float findNextOptimal(eObserver* obs, float dt);
    // The debug aids of one search: prints (key ')') and plots its result.
    float reportNextOptimal(float found, const ePoint3& target, float opt, const int steps[2], bool debug);
    float binarySearch(float bound, bool distanceGrows);
    float findFirstOptimal(eObserver* obs);
    float findFirstOptimalInRange(eObserver* obs, float lo, float hi, float step);
    bool acceptBetterRoot(eObserver* obs, float& best, float& bestDist, float cand);
    void updateEyeOnPath(eObserver* obs);
    ePoint3 getWSPathPoint(float t);
    ePoint3 getWSPathDeriv(float t);

    // A target's handle (0 for none; registered on first use) and back;
    // a handle not in the table gives none. A dying target leaves the table.
    static unsigned int targetHandle(eILookAtTarget* t);
    static eILookAtTarget* targetFromHandle(unsigned int h);
    static void forgetTarget(eILookAtTarget* t);

    eCamera* master; // not counted: the controller lives on its master
    eRef<eBezierSplineNode> path;
    eILookAtTarget* cameraTarget; // not counted
    float actPathPos;
    int eyeMode;
    int distanceMode;
    bool use3D;
    bool detachAtEnd;
    ePoint3 startPos;
    float height;
    bool pastStart;
    bool pastEnd;
    float sideMin;
    float sideMax;
    ePathSearchType searchType;
};

extern unsigned int ePathCamCtrl_ClassID;
