// theMeshInstanceMgr: the manager of instanced meshes that scene preparation
// builds at load time. The frame's drawing brackets the scene with preFrame
// and postFrame, between which the manager gathers and then draws its
// instances; with no instanced meshes both do nothing. It is one of the
// engine's global gadgets.
#pragma once

#include "core/Gadget.h"

class eDrawContext;

class eMeshInstanceMgr : public Gadget
{
    E_TYPE(eMeshInstanceMgr)
public:
    eMeshInstanceMgr();
    virtual void preFrame(eDrawContext*) { ++frames; }
    virtual void postFrame(eDrawContext*) {}

    int frames = 0; // frames begun
};

extern eMeshInstanceMgr theMeshInstanceMgr;
extern unsigned int eMeshInstanceMgr_ClassID;
