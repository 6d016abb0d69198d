#include "game/riding/MirrorActor.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eMirrorActor, Gadget, 0x654823C, TYPE_CLASS, eMirrorActor::handler, nullptr, 0)

eMirrorActor::eMirrorActor() = default;

eMirrorActor::~eMirrorActor()
{
    removeProxy();
}

int eMirrorActor::handler(eObject* self, eMsg* msg)
{
    return eObject::handler(self, msg);
}

void eMirrorActor::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    removeProxy();
    if (!a || !a->parent)
        return;
    drawProxy = new eDrawProxy(this, false, false);
    drawProxy->setDrawPassMask(kDrawPassMask);
    drawProxy->setName(eString("eMirrorActor drawProxy"));
    a->parent->attachChild(drawProxy.get(), a->parent->indexOfChild(a) + 1);
}

void eMirrorActor::end(Actor* a, State* s)
{
    removeProxy();
    Gadget::end(a, s);
}

void eMirrorActor::removeProxy()
{
    eDrawProxy::discard(drawProxy);
    proxy = nullptr;
}

eSRP eMirrorActor::mirrorSRP(const eSRP& world)
{
    const float yaw = computeYaw(world.rotation);
    // r = b a: the yaw about z first, then a half turn about y.
    const eQuat b = buildQuat(0.0f, 0.0f, 1.0f, yaw);
    const eQuat a = buildQuat(0.0f, 1.0f, 0.0f, 3.14159265358979f);
    const ePoint3 bv(b.x, b.y, b.z), av(a.x, a.y, a.z);
    const ePoint3 v = av * b.w + bv * a.w + cross(bv, av);
    const eQuat r(v.x, v.y, v.z, b.w * a.w - (bv % av));
    // The negative scale with the half turn reflects in the plane y = 240.
    return eSRP(r, ePoint3(world.position.x, kMirrorSum - world.position.y, world.position.z), -world.scale);
}

void eMirrorActor::draw(eDrawContext* dc)
{
    Actor* a = getActor();
    if (!a || !dc)
        return;
    const eSRP m = mirrorSRP(a->getSRP());
    dc->setInvertCullFaceSign(true);
    dc->modelview.push();
    dc->modelview.loadView();
    // The stack's scale sizes bounding spheres, which never turn negative.
    dc->modelview.mult(m.toMatrix4(), std::fabs(m.scale));
    // The transform loaded last is still the one the proxy stands in: the
    // actor's own meshes must load the mirrored one, and whatever draws
    // after the image its own again.
    dc->dirtyTransform();
    a->innerDraw(dc);
    dc->modelview.pop();
    dc->dirtyTransform();
    dc->setInvertCullFaceSign(false);
}
