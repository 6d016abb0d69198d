// eTransform: the group that places its subtree in space. It holds a local
// similarity transform relative to its parent, the world transform composed
// from the parent's in every update step, the world transform of the
// previous step, and an optional controller that animates the local one.
// When drawn it multiplies its local transform onto the modelview stack.
// Pivots, scenes, cameras, sound emitters and script actors derive from it.
#pragma once

#include "engine/scene/Group.h"
#include "engine/scene/SRP.h"

class eMatrixStack;

class eTransform : public eGroup
{
    E_TYPE(eTransform)
    E_HANDLER(eTransform)
public:
    static int _InstanceCount; // live transforms
    static bool _IsDumpSRPEnabled;
    static bool _IsDumpCtrlEnabled;

    eTransform();
    eTransform(const eString& name, eGroup* parent);
    eTransform(eTransform& source, eCloner& cloner);
    ~eTransform() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void compile() override;
    void dump(std::ostream& os, int indent) override;
    // Recomposes the world transform from the one passed down and tells the
    // children whether it moved in this step.
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void outerDraw(eDrawContext* dc) override;
    void outerDebugDraw(eDrawContext* dc) override;
    int isect(eIsectAction& action) override;
    // The children's sphere carried into the parent's frame.
    void recomputeSphBound() override;
    void commit() override;
    void restart(eAnimate* clock) override;

    // --- In slot order after the group's ---
    // Recomposes the world transform from the nearest transform above.
    virtual void postLoadLocalSRP(eArchive* ar);
    virtual void applyTransformToModelviewStack(eMatrixStack& stack);

    // Local placement.
    ePoint3 getLocalPos() const { return localSRP.position; }
    eQuat getLocalRot() const { return localSRP.rotation; }
    float getLocalScl() const { return localSRP.scale; }
    // World placement.
    ePoint3 getPos() const { return worldSRP.position; }
    eQuat getRot() const { return worldSRP.rotation; }
    float getScl() const { return worldSRP.scale; }
    const eSRP& getSRP() const { return worldSRP; }
    eCtrl<eSRP>* getSRPCtrl() const { return srpCtrl; }

    // Write the local placement; the world one follows at the next update.
    void setPos(ePoint3 p);
    void setRot(eQuat q);
    void setScl(float s);
    void setSRP(const eSRP& srp);
    void setSRPCtrl(eCtrl<eSRP>* ctrl) { srpCtrl = ctrl; }

    eRef<eCtrl<eSRP>> srpCtrl;
    eSRP localSRP;
    eSRP worldSRP;
    eSRP prevWorldSRP; // worldSRP at the start of the last update step
};

extern unsigned int eTransform_ClassID;
