// theMeshInstanceMgr: the manager of instanced meshes that scene preparation
// builds at load time. The frame's drawing brackets the scene with preFrame
// and postFrame, between which the manager gathers and then draws its
// instances; with no instanced meshes both do nothing.
#pragma once

class eDrawContext;

class eMeshInstanceMgr
{
public:
    virtual ~eMeshInstanceMgr() = default;
    virtual void preFrame(eDrawContext*) { ++frames; }
    virtual void postFrame(eDrawContext*) {}

    int frames = 0; // frames begun
};

extern eMeshInstanceMgr theMeshInstanceMgr;
