/*
 * Tracks how long the follow camera's target has been inside a deflector's zone and turns that
 * into an extra eye height that is gone once the easing time is up. begin lists the gadget with
 * the application's game camera and looks up two collision faces; end undoes both. targetIsInside
 * and targetIsOutside drive the state, with _insideTime doubling as the inside flag, and
 * getExtraHeight only reads it.
 */
#include "game/camera/CameraDeflector.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "game/camera/GameCamera.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eCameraDeflector, Gadget, 0x0C3A0002, TYPE_CLASS, &eCameraDeflector::handler, nullptr, 0)

namespace
{
eGameCamera* applicationGameCamera()
{
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}

// "a / b": b inside a, or a node of the whole name.
eNode* findFace(Actor* actor, const char* group, const char* face)
{
    if (!actor)
        return nullptr;
    // Tries the group's children in order, each by its own name and then by its descendants, and
    // falls back to a single node named like "!invisibleface / !invisibleface_wood". The result
    // may be null, which setCameraCollision accepts.
    if (eNode* g = actor->findNode(eString(group)); g && g->instanceOf(&eGroup::_TypeInfo))
    {
        // Below the group only: the face may carry the group's own name.
        const eGroup* faces = static_cast<eGroup*>(g);
        for (int i = 0; i < faces->numChildren(); ++i)
        {
            eNode* c = faces->getIthChild(i);
            if (c->getName() == face)
                return c;
            if (c->instanceOf(&eGroup::_TypeInfo))
                if (eNode* n = static_cast<eGroup*>(c)->findNode(eString(face)))
                    return n;
        }
    }
    eString whole;
    whole.printf("%s / %s", group, face);
    return actor->findNode(whole);
}

void setCameraCollision(eNode* n, bool ignored)
{
    if (!n)
        return;
    // Changes the camera's bit alone; the node's other no-collision bits are kept.
    const unsigned int f = n->noCollisionFlags;
    n->setNoCollisionFlags(ignored ? (f | eCameraDeflector::CAMERA_NO_COLLIDE)
                                   : (f & ~eCameraDeflector::CAMERA_NO_COLLIDE));
}
} // namespace

eCameraDeflector::eCameraDeflector()
    : r1(470.0f), h1(180.0f), h12(-30.0f), r2(750.0f), h2(500.0f), _insideTime(OUTSIDE), _insideHeight(0.0f),
      _easeTime(15.0f), _invisibleFaceWood(nullptr), _invisibleFace(nullptr)
{
}

eCameraDeflector::~eCameraDeflector()
{
    unlist();
}

int eCameraDeflector::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("r1", int(offsetof(eCameraDeflector, r1)), 470.0f);
        e->enumAutoFProp3("h1", int(offsetof(eCameraDeflector, h1)), 180.0f);
        e->enumAutoFProp3("h12", int(offsetof(eCameraDeflector, h12)), -30.0f);
        e->enumAutoFProp3("r2", int(offsetof(eCameraDeflector, r2)), 750.0f);
        e->enumAutoFProp3("h2", int(offsetof(eCameraDeflector, h2)), 500.0f);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void eCameraDeflector::unlist()
{
    if (eGameCamera* cam = applicationGameCamera())
        cam->unregisterDeflector(this);
}

void eCameraDeflector::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (eGameCamera* cam = applicationGameCamera())
        cam->registerDeflector(this);
    _invisibleFaceWood = findFace(actor, "!invisibleface", "!invisibleface_wood");
    _invisibleFace = findFace(actor, "!invisibleface", "!invisibleface");
}

void eCameraDeflector::end(Actor* a, State* s)
{
    // The camera's list must not outlive the gadget, nor the faces stay
    // ignored once it is gone.
    unlist();
    // Has to run while the two face pointers are still set, since it clears the bit through them.
    targetIsOutside(true);
    _invisibleFaceWood = _invisibleFace = nullptr;
    Gadget::end(a, s);
}

void eCameraDeflector::restart()
{
    Gadget::restart();
    _insideHeight = 0.0f;
    _insideTime = 0.0f;
    targetIsOutside(true);
}

void eCameraDeflector::targetIsInside(float dt, float height)
{
    if (_insideTime == OUTSIDE)
    {
        // Height and easing time are fixed on the first call after entry; later heights are
        // ignored until the target leaves. A height of 200 gives 15 + 20 = 35 frames, and from 300
        // up it stays at 45.
        _insideHeight = height;
        _insideTime = 0.0f;
        _easeTime = 15.0f + std::fmin(height / 10.0f, 30.0f);
        setCameraCollision(_invisibleFaceWood, true);
        setCameraCollision(_invisibleFace, true);
    }
    _insideTime += dt;
}

void eCameraDeflector::targetIsOutside(bool restoreFaces)
{
    _insideTime = OUTSIDE;
    // With false the easing ends but the faces stay ignored until a later call with true.
    if (restoreFaces)
    {
        setCameraCollision(_invisibleFaceWood, false);
        setCameraCollision(_invisibleFace, false);
    }
}

float eCameraDeflector::getExtraHeight() const
{
    // The height test also guards the division: a height of -150 makes _easeTime 0.
    if (_insideTime == OUTSIDE || _insideHeight <= 0.0f)
        return 0.0f;
    const float a = _insideTime / _easeTime;
    if (a >= 1.0f)
        return 0.0f;
    return _insideHeight * (1.0f - ease(a, 0.5f, 0.5f));
}
