// ePathCamCtrl: the controller of a placed camera (its master). Without a
// spline it puts the observer it drives at the master's place, looking at
// the master's target node or along the master's view. Here is also what
// the game camera calls when it cuts or blends to such a camera (the camera
// target, the restart, whether it may hand the picture back); riding a
// spline at the master's distance from the target comes with the path
// cameras.
#pragma once

#include "core/Ref.h"
#include "game/camera/CameraCtrl2.h"
#include "scene/Observer.h"

class eCamera;
class eBezierSplineNode;

class ePathCamCtrl : public eCameraCtrl
{
    E_TYPE(ePathCamCtrl)
public:
    ePathCamCtrl();
    explicit ePathCamCtrl(eCamera* master);
    ~ePathCamCtrl() override;

    void serialize(eArchive& ar) override;
    void eval(eObserver* obs, float dt, float t) override;
    void reset(eObserver* obs) override { reset2(obs, PATH_SEARCH_NONE); }
    void setCameraTarget(eILookAtTarget* t) { cameraTarget = t; }
    // Restarts on the observer, picking the first position as asked.
    void reset2(eObserver* obs, ePathSearchType type);
    // True once the camera may hand the picture back to the follow camera.
    bool canDetach();
    eCamera* masterCma() const { return master; }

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
};

extern unsigned int ePathCamCtrl_ClassID;
