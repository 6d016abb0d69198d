// eGameCamera: the one camera through which the game is seen; the game
// application makes one per player and names it "$observer". Every other
// camera is a source it cuts or blends to.
//
// Here the part the application drives: the pad it reads and whether it
// follows cuts in a network match, the switch between the debug and the
// game camera (debug key '*'), and the step after a quick load.
#pragma once

#include "game/camera/Camera.h"

class eGameCamera : public eCamera
{
    E_TYPE(eGameCamera)
public:
    static int _InstanceCount;

    eGameCamera();
    explicit eGameCamera(const eString& name);
    ~eGameCamera() override;

    // Chooses the pad and, in a network match, whether cuts are followed:
    // only the camera of this console's own player follows them.
    void setActivePad(int player);
    // Debug key '*' on (the debug camera) or off, then the mouse mode.
    void forceDebugCamera();
    void forceGameCamera();
    // The mouse is exclusive while the game camera is shown.
    void updateMouseExclusive();
    // After a quick load: the follow controller cuts to its new place.
    void postQuickSaveLoad();

    int activePad;   // 1-based; 1 on a network client
    bool ignoreCuts; // a network match's camera of another player
};

extern unsigned int eGameCamera_ClassID;
