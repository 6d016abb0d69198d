// eMirrorActor: draws its actor a second time as its reflection in the fixed
// vertical mirror plane y = 240 (a pond or a wall mirror of the stable). At
// begin it puts a draw proxy beside the actor in the scene; drawing the
// proxy draws the actor's contents under a mirroring transform built from
// the actor's position, uniform scale and yaw (pitch and roll do not reach
// the image), with the face culling turned over.
//
// The proxy leaves the scene when the gadget ends (or dies), so the scene
// never draws through a gadget that is gone, and re-entering the state does
// not stack a second image.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/render/DrawProxy.h"

class eMirrorActor : public Gadget, public eDrawProxyTarget
{
    E_TYPE(eMirrorActor)
    E_HANDLER(eMirrorActor)
public:
    // The reflected y of y is kMirrorSum - y.
    static constexpr float kMirrorSum = 480.0f;
    static constexpr unsigned int kDrawPassMask = 0x30000000;

    eMirrorActor();
    ~eMirrorActor() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override {}
    void update(eAnimate*) override {}
    void draw(eDrawContext* dc) override;

    // The placement the actor's reflection is drawn with.
    static eSRP mirrorSRP(const eSRP& world);

private:
    void removeProxy();

    eRef<eDrawProxy> drawProxy;
};

extern unsigned int eMirrorActor_ClassID;
