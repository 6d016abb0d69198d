// eCopyXform: keeps one scene transform on another. After every scene update
// (as an application post-update callback, so before drawing) it writes the
// source's world position and rotation into the target's world placement.
// The target's local placement is left alone, so its own next update takes
// it back unless the copy runs again; the scale is never copied.
//
// The two transforms are named by properties and resolved once at begin,
// under the current scene or under the child actor a hero-parent gadget
// carries. Both are held weakly: a transform freed later is neither read
// nor written.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/WeakHandle.h"

class eTransform;

class eCopyXform : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eCopyXform)
    E_HANDLER(eCopyXform)
public:
    eCopyXform();
    ~eCopyXform() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void postUpdate() override;

    void start() { copying = true; }
    void stop() { copying = false; }

    eWeakHandle<eTransform> source;
    eWeakHandle<eTransform> target;
    eString sourceName;
    eString targetName;
    bool copying;

private:
    bool registered;
};

extern unsigned int eCopyXform_ClassID;
