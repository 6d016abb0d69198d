// ePivot: an animated transform. It owns an animation player with its tracks,
// remembers the initial pose it restarts from, and carries switches that
// decide whether it inherits its parent's placement and its parent's clock.
// It drives its local placement from its controller (absolutely, or as
// deltas added to the current pose) or from an "outer" controller sampled at
// the player's outer time. Far from the observer it updates only its
// registered sound emitters. Scenes and script actors derive from it.
#pragma once

#include "engine/anim/Animate.h"
#include "engine/scene/Transform.h"

class eObserver;


class ePivot : public eTransform
{
    E_TYPE(ePivot)
    E_HANDLER(ePivot)
public:
    // Flag bits owned by pivots.
    enum : unsigned int
    {
        SRP_INHERITANCE = 0x00001000,  // world = parent's world composed with local
        ANIM_INHERITANCE = 0x00004000, // children run on the parent's clock
        RELATIVE_CTRL = 0x00010000,    // update evaluates the controllers
        DELTA_MODE = 0x00020000,       // the controller's change is added to the pose
        CTRL_BLEND = 0x00040000,       // the change is taken over every blend slot
        DEFAULT_PIVOT_FLAGS = 0x00071000
    };

    // The observer the application shows (update-distance limits are measured
    // from it); the application installs it. Unset: no limit applies.
    static eObserver* (*_CurrentObserver)();

    ePivot();
    ePivot(const eString& name, eGroup* parent);
    ePivot(ePivot& source, eCloner& cloner);
    ~ePivot() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    void commit() override;
    void begin() override;
    void restart(eAnimate* clock) override;
    void postLoadLocalSRP(eArchive* ar) override;
    void applyTransformToModelviewStack(eMatrixStack& stack) override;

    // --- In slot order after the transform's ---
    // The hook of derived classes (script actors); nothing here.
    virtual void updatePivot(float dt);
    // Marks the pivot terminal once its player changed state.
    virtual void commitPivot();
    virtual void pause() { anim.pause(); }
    virtual void resume() { anim.resume(); }

    eAnimate* getAnimate() { return &anim; }
    void pauseOuterAnim() { anim.pauseOuterAnim(); }
    void resumeOuterAnim() { anim.resumeOuterAnim(); }
    void restartOuterAnim() { anim.restartOuterAnim(); }
    void setOuterTime(float t) { anim.setOuterTime(t); }
    bool isAtEndOfTrack() { return anim.isAtEndOfTrack(); }
    int numTracks() { return anim.numTracks(); }
    float getTime() { return anim.getOuterTime(); }
    void playFromFrame(float frame) { anim.play(0, 0.0f, frame, frame); }
    // The heading of the world rotation in degrees.
    float getRotZ();

    ePoint3 getInitialPos() { return initialSRP.position; }
    eQuat getInitialRot() { return initialSRP.rotation; }
    float getInitialScl() { return initialSRP.scale; }
    void setInitialPos(ePoint3 p) { initialSRP.position = p; }
    void setInitialRot(eQuat q) { initialSRP.rotation = q; }
    void setInitialScl(float s) { initialSRP.scale = s; }
    void setInitialSRP(const eSRP& srp) { initialSRP = srp; }

    void setOuterSRPCtrl(eCtrl<eSRP>* c) { outerSRPCtrl = c; }
    // Sound emitters are transform nodes of the sound subsystem; the pivot
    // only holds them and updates them while its own subtree is too far away.
    void registerSndEmiter(eTransform* e);
    void enableSRPInheritance(bool on);
    bool isTerminal() const { return (flags & TERMINAL) != 0; }
    void terminalize() { flags |= TERMINAL; }
    // The controller's change over the last step (identity without one).
    eSRP getSRPCtrlDelta();
    // "play": a track index out of range or a name not found is reported.
    void playTrack(int index);
    void playTrack(const eString& name);

    eAnimate anim;
    eRef<eCtrl<eSRP>> outerSRPCtrl;
    eSRP initialSRP;
    float baseScale; // the authored scale; copied, not read here
    eArray<eRef<eTransform>> sndEmiters;
    float degradationDist; // update-distance limit; 0 or less: none
};

// The rotation about z by an angle in degrees, at the resolution of the
// 16-bit angle units.
eQuat ePivot_rotZ(float degrees);

extern unsigned int ePivot_ClassID;
