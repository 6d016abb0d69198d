// eUIIconHandler: an action icon, a small screen that floats over an object
// of the world (a horse, a door, a person) and is pointed at and pressed
// with the pointer. Its layout's node "icon" (whose first child is the
// picture) is drawn by the handler: placed at the target's projection, its
// height above the target, scaled down with the camera's distance and drawn
// at a sprite depth from its screen depth, so nearer icons cover farther
// ones. The icons drawn in a frame and those under the pointer are kept by
// eUIIconManager (the one global gadget theUIIconManager), which decides
// the top icon: only that one passes "Pressed" and "Depressed" to its
// script; "Selected" and "Deselected" always pass.
//
// The target is held as eLiveRef: an actor that has ended counts as none,
// and an icon over its own actor makes no cycle.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/screens/LiveRef.h"
#include "game/screens/UIIconManager.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eTransform;
class eUIImage;

class eUIIconHandler : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUIIconHandler)
    E_HANDLER(eUIIconHandler)
public:
    eUIIconHandler();
    ~eUIIconHandler() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    void setParameters(eTransform* target, eString name);
    void showIcon(bool show);

    // The scale for a target d units from the camera: 1 at 0, falling to 0
    // at 1700 and beyond.
    static float scaleForDistance(float d);
    // The sprite depth for a normalised screen depth, clamped to [0, 1]
    // first: -1000 nearest, 1000 farthest.
    static float depthKey(float z);

    eTransform* getTarget() const;
    const eString& getIconName() const { return name; }
    eUIArrayArea* getIconNode() const { return iconNode; }

    eString name;
    eLiveRef target;
    bool shown = false;
    float height = 220.0f;
    eUIImage* iconImage = nullptr; // the layout's, which the screen holds
    eUIArrayArea* iconNode = nullptr;
};

extern unsigned int eUIIconHandler_ClassID;
