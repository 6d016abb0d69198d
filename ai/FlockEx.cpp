/*
 * Answers where things lie relative to the hero's camera and to an actor's facing, by comparing
 * unit vectors with dot products. The camera direction feeds the assumed eye position, and the
 * view cone test uses both. The two quarter tests share one angle routine and differ only in how
 * they cut up its result. Apart from the hero's place on the meshes, nothing is kept between
 * calls.
 */
#include "ai/FlockEx.h"

#include "ai/ActorHelpers.h"
#include "ai/BaseCtrl.h"
#include "app/Application.h"
#include "core/MathFuncs.h"
#include "scene/Observer.h"
#include "script/actor/Actor.h"

#include <algorithm>
#include <cmath>

eNaviInfo eFlockEx::_HeroNaviInfo;

namespace
{
constexpr float kPi = 3.1415927f;

ePoint3 planar(const ePoint3& v)
{
    // A zero vector comes back unchanged, which avoids a division by zero.
    const ePoint3 p(v.x, v.y, 0.0f);
    const float l = p.length();
    return l != 0.0f ? p / l : p;
}

} // namespace

ePoint3 eFlockEx::calculateCameraDir2D()
{
    eObserver* o = getObserverFromActor(eCurrentHero());
    return o ? planar(o->dir) : ePoint3(1.0f, 0.0f, 0.0f);
}

ePoint3 eFlockEx::calculateFakeCameraEye()
{
    if (Actor* hero = eCurrentHero())
        return hero->getPos() - calculateCameraDir2D() * 470.0f;
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o ? o->getLocalPos() : ePoint3(0.0f, 0.0f, 0.0f);
}

bool eFlockEx::posInsideCameraViewCone(const ePoint3& p, float angle)
{
    const ePoint3 c = calculateCameraDir2D();
    const ePoint3 v = planar(p - calculateFakeCameraEye());
    // Both vectors have unit length, so the dot product is the cosine of the angle between them:
    // 60 degrees admits products from 0.5 up. A point exactly at the eye gives 0.
    return c % v >= std::cos(normalizeAngle(angle * 0.0174533f));
}

void eFlockEx::checkAngle2DestPos(Actor* a, const ePoint3& p, float& theta)
{
    theta = 0.0f;
    if (!a)
        return;
    const ePoint3 pos = a->getPos();
    const ePoint3 f = (a->getRot() * ePoint3(0.0f, -1.0f, 0.0f)).normalize();
    const ePoint3 moved = pos - a->prevWorldSRP.position;
    const ePoint3 x = moved.length() > 0.1f ? moved.normalize() : (p - pos).normalize();
    const ePoint3 r1 = rotateZ(f, -0.785398f);
    const ePoint3 r2 = rotateZ(r1, 1.5708f);
    // Rounding can push the product slightly past 1, where acos would yield NaN.
    theta = std::acos(std::clamp(r1 % x, -1.0f, 1.0f));
    // acos covers only half a turn; the second axis, a quarter turn on, tells the halves apart.
    if (r2 % x < 0.0f)
        theta = 2.0f * kPi - theta;
}

void eFlockEx::checkOrientation(Actor* a, const ePoint3& p, int& code)
{
    float t = 0.0f;
    checkAngle2DestPos(a, p, t);
    if (t >= 0.0f && t <= kPi * 0.5f)
        code = ORIENT_FRONT;
    else if (t > kPi * 0.5f && t <= kPi)
        code = ORIENT_RIGHT;
    else if (t > kPi && t <= kPi * 1.5f)
        code = ORIENT_BACK;
    else
        code = ORIENT_LEFT;
}

void eFlockEx::checkOrientation2LR(Actor* a, const ePoint3& p, int& code)
{
    float t = 0.0f;
    checkAngle2DestPos(a, p, t);
    // Straight ahead is a quarter of pi here, so the right half runs from there to 1.25 pi.
    code = t >= kPi * 0.25f && t <= kPi * 1.25f ? ORIENT_RIGHT : ORIENT_LEFT;
}
