/*
 * Launches one burst fragment: throwObject turns baseThrowVector about the vertical by the shared
 * angle, advances that angle for the next fragment, turns the actor to the throw's heading and
 * sets its velocity.
 */
#include "game/combat/thrown/ExploadingPieces.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eExploadingPieces, eThrowableObject, 0xfab1f3, TYPE_CLASS, eExploadingPieces::handler, nullptr, 0)

float eExploadingPieces::angle = 0.0f;

eExploadingPieces::eExploadingPieces() : angleStep(0.0f) {}

int eExploadingPieces::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoFProp3("angleStep", E_OFFSETOF(eExploadingPieces, angleStep), 95.0f);
    return eThrowableObject::handler(self, msg);
}

void eExploadingPieces::restart()
{
    eThrowableObject::restart();
    angle = 0.0f;
}

void eExploadingPieces::throwObject(float power)
{
    const float u1 = eRnd::ranf();
    baseThrowVector.z *= 0.9f + 0.2f * u1;
    ePoint3 v = eQuatFromDegrees(ePoint3(0.0f, 0.0f, 1.0f), angle) * baseThrowVector;
    // With the default step of 95 the directions run 0, 95, 190, 285 and then 20, since fmod wraps
    // 380.
    angle = std::fmod(angle + angleStep, 360.0f);
    v = eSafeNormalize(v);
    const float heading = 3.14159265358979f + std::atan2(v.x, v.y);
    const float f = heading * 10430.4f;
    const int a16 = std::isfinite(f) && std::fabs(f) < 2.0e9f ? int(f) : 0;
    // 10430.4 is 65536 / (2 pi), and the shift halves the turn as a quaternion needs: a heading of
    // pi gives 32768, then 16384, so h is pi / 2.
    const float h = float((a16 >> 1) & 0x7FFF) * (2.0f * 3.14159265358979f / 65536.0f);
    setActorRot(eQuat(0.0f, 0.0f, std::sin(h), std::cos(h)));
    const float u2 = eRnd::ranf();
    active = true;
    bobbing = inWater = false;
    velocity = v * (power * (0.7f + 0.4f * u2));
}
