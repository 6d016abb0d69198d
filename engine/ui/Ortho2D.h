// eOrtho2D: the group whose children are drawn flat over the 3-D scene, in
// the interface's 2-D space (x right and y down from the top-left corner,
// ORTHO_W x ORTHO_H units) with the depth test passing everything. An overlay
// can run the frame's post-process and a pre-draw hook just before its
// children, so that effects such as the bloom touch the 3-D picture and not
// the interface drawn over it.
//
// eInputHelper is a registered class without behaviour: documents and
// archives may create it by name or id.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix.h"
#include "engine/scene/Group.h"

class eDrawContext;

class eIPreDrawInterfaceCallback
{
public:
    virtual ~eIPreDrawInterfaceCallback() = default;
    virtual void preDrawInterface(eDrawContext* dc) = 0;
};

class eOrtho2D : public eGroup
{
    E_TYPE(eOrtho2D)
public:
    // The statistics block the overlay's drawing counts into ("ui").
    enum
    {
        OVERLAY_STAT_BLOCK = 6
    };

    eOrtho2D();

    // The extent; it lasts only while the default settings are off.
    void setLeftRight(float left, float right)
    {
        _left = left;
        _right = right;
    }
    void setBottomTop(float bottom, float top)
    {
        _bottom = bottom;
        _top = top;
    }
    void setUseDefaultSettings(bool on) { _useDefaultSettings = on; }
    void setApplyPostProcess(bool on) { _applyPostProcess = on; }
    // Not owned: an installer removes its callback before destroying it.
    void setPreDrawInterfaceCallback(eIPreDrawInterfaceCallback* cb) { _preDrawInterfaceCallback = cb; }

    // An overlay is never culled.
    int vfCull(eDrawContext* dc) override;
    void innerDraw(eDrawContext* dc) override;

    // Archived and cloned as a group (a copy is a plain eGroup).
    float _left, _right;
    float _bottom, _top; // bottom is the larger: y grows downwards
    bool _useDefaultSettings;
    bool _applyPostProcess;
    eIPreDrawInterfaceCallback* _preDrawInterfaceCallback;
};

// True while an overlay draws its children.
bool isInOrthoNode();
// The overlays' drawing state. It lives as long as the program; each
// overlay's drawing sets it and the next overlay's replaces it.
struct Ortho2DState
{
    // The modelview of the overlay drawing last (engine column-major form).
    eMatrix4 currentOrthoTM;
    // True while an overlay draws its children.
    bool isInOrthoNode = false;
};
extern Ortho2DState g_ortho2D;

class eInputHelper : public eRefCounter
{
    E_TYPE(eInputHelper)
public:
    eArray<int> first;
    eArray<int> second;
    float value = 0.0f;
};

extern unsigned int eOrtho2D_ClassID;
extern unsigned int eInputHelper_ClassID;
