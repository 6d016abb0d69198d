/*
 * Two paths run side by side here and meet in the master's fields. Messages switch active on and
 * off, and postUpdate counts the time down, advances the pose time, smooths the aim angle and
 * turns the arm. Separately, whenever a bone's value is asked for, its eFirePosCtrl reads active,
 * firePoseAnim and firePoseTime from the master and mixes the pose in. begin ties the blends to
 * the master, and releaseCtrls must cut that tie before the master goes away, because a blend can
 * stay on its bone.
 */
#include "game/combat/throwers/FirePosMaster.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/shell/GameApplication.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <strings.h>

E_TYPE_IMPL(eFirePosMaster, Gadget, 0x3a221c84, TYPE_CLASS, eFirePosMaster::handler, nullptr, 0)

namespace
{
const char* const kBones[3] = {"RightArm", "RightForeArm", "RightHand"};
const float kDegrees = 57.2958f;
const float kRadians = 0.0174533f;

// The rotation about axis by a whole number of 1/65536 turns.
eQuat turnAbout(const ePoint3& axis, float units)
{
    return eQuat(eAxisAngle(axis, eFloatToInt(units), true));
}

float clampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

ePoint3 flatNormal(ePoint3 v)
{
    v.z = 0.0f;
    const float n = std::sqrt(v.x * v.x + v.y * v.y);
    // (3, 4, 5) becomes (0.6, 0.8, 0). A vertical or zero vector comes back as zero instead of
    // being divided by zero.
    return n > 0.0f ? ePoint3(v.x / n, v.y / n, 0.0f) : v;
}

// The rotation of the nearest transform above n.
eQuat parentWorldRot(eNode* n)
{
    // The walk starts at the parent, so n's own rotation is left out; groups that are not
    // transforms are passed over, and without a transform above the result is identity.
    for (eGroup* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (p->instanceOf(&eTransform::_TypeInfo))
            return static_cast<eTransform*>(p)->worldSRP.rotation;
    return eQuat::identityQuat;
}

// The blend of a bone, when the bone (or the arm's extra rotation in front
// of it) already carries one.
eFirePosCtrl* blendOf(eTransform* bone)
{
    // Two places are searched because begin attaches the arm's extra rotation after the blend,
    // which leaves the blend one level down as its inner controller.
    eCtrl<eSRP>* c = bone->srpCtrl.get();
    if (eFirePosCtrl* f = dynamic_cast<eFirePosCtrl*>(c))
        return f;
    if (c && c->instanceOf(&eExtraRotMultiCtrl::_TypeInfo))
        return dynamic_cast<eFirePosCtrl*>(static_cast<eExtraRotMultiCtrl*>(c)->inner.get());
    return nullptr;
}

// The hero's tf.bmp textures are drawn without mipmaps.
class NoMipmapTf : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (!node->instanceOf(&eGeometry::_TypeInfo))
            return CONTINUE;
        eMaterial* m = static_cast<eGeometry*>(node)->getMaterial();
        if (!m)
            return CONTINUE;
        for (int i = 0; i < m->getNumMaps(); ++i)
        {
            eTexture* t = m->maps[i].get();
            eBitmap* b = t ? t->getBitmap() : nullptr;
            if (b && strcasecmp(b->getName().c_str(), "characters\\zun\\textures\\tf.bmp") == 0)
                t->disableMipmap();
        }
        // Every path continues the traversal, so all matching textures below the start node are
        // treated, not just the first.
        return CONTINUE;
    }
};
} // namespace

// ---------------------------------------------------------------------------
// The bone blend

eFirePosCtrl::eFirePosCtrl(eMultiCtrl<eCtrl<eSRP>>* w, eFirePosMaster* m) : wrapped(w), master(m), b(0.0f) {}

eFirePosCtrl::~eFirePosCtrl() = default;

eSRP eFirePosCtrl::getValue(float)
{
    // A bare time carries no frame delta to advance the blend with, so this overload gives
    // identity; the blending is in the eAnimate overload.
    return eSRP(eCtorIDENTITY);
}

float eFirePosCtrl::blendWeight(float b, bool active)
{
    const float quarter = 90.0f * kRadians;
    if (active)
        return std::sin(b * quarter);
    return clampUnit(1.0f - std::sin((b + 1.0f) * quarter));
}

// Each call also moves b by one step, so the speed of the blend depends on the bone being
// evaluated once per frame. The weight uses b as it was before the step.
eSRP eFirePosCtrl::getValue(eAnimate* clock)
{
    const eSRP base = wrapped ? wrapped->getValue(clock) : eSRP(eCtorIDENTITY);
    // Returning here leaves b untouched; begin resets it when a master adopts the blend again.
    if (!master)
        return base;
    const bool active = master->active;
    eSRP result = base;
    eCtrl<eSRP>* pose = wrapped && master->firePoseAnim >= 0 ? wrapped->childOf(master->firePoseAnim) : nullptr;
    if (pose)
    {
        // The pose is sampled at the master's own time, not the clock's, so restartAnim can rewind
        // it without disturbing the bone's base animation.
        const eSRP fire = pose->getValue(master->firePoseTime);
        const float w = blendWeight(b, active);
        result.rotation.slerp(base.rotation, fire.rotation, w);
        result.position = base.position * (1.0f - w) + fire.position * w;
        result.scale = base.scale * (1.0f - w) + fire.scale * w;
    }
    const float delta = clock ? clock->getDelta() : 0.0f;
    const float frames = active ? master->blendFactorIn : master->blendFactorOut;
    // With a delta of 1 and the default 2 frames the step is 0.5, so the pose is fully in after
    // two evaluations; the default 12 frames out give 1/12. Zero frames with a positive delta give
    // infinity, which the clamp below turns into an immediate switch.
    float step = delta / frames;
    // Only NaN differs from itself. Left in, it would pass through clampUnit and stay in b.
    if (step != step)
        step = 0.0f; // no time over no frames
    b = clampUnit(active ? b + step : b - step);
    return result;
}

// ---------------------------------------------------------------------------
// The master

eFirePosMaster::eFirePosMaster()
    : armRotCtrl(nullptr), arm(nullptr), blendFactorIn(2.0f), blendFactorOut(12.0f), active(false), firePoseAnim(0),
      firePoseTime(0.0f), timeLeft(0.0f), timeToDeactivate(30.0f), aimAngle(0.0f), registered(false)
{
}

eFirePosMaster::~eFirePosMaster()
{
    // end clears registered, so the callback is not removed twice; if end did not run, it must go
    // now or the application would keep a pointer to a destroyed object.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    releaseCtrls();
}

int eFirePosMaster::handler(eObject* self, eMsg* msg)
{
    typedef eFirePosMaster M;
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("activate", nullptr);
            e->enumMsg("deactivate", nullptr);
            e->enumMsg("restartAnim", nullptr);
            e->enumAutoFProp3("blendFactorIn", E_OFFSETOF(M, blendFactorIn), 2.0f);
            e->enumAutoFProp3("blendFactorOut", E_OFFSETOF(M, blendFactorOut), 12.0f);
            e->enumAutoFProp3("timeToDeactivate", E_OFFSETOF(M, timeToDeactivate), 30.0f);
        }
        return eObject::handler(self, msg);
    }
    M* m = self ? static_cast<M*>(static_cast<Gadget*>(self)) : nullptr;
    if (m && msg->equals("activate"))
    {
        m->active = true;
        // Repeating the message while active restarts the countdown. With a timeToDeactivate of
        // zero, postUpdate has nothing to count down, and the pose holds until a deactivate
        // message or a restart.
        m->timeLeft = m->timeToDeactivate;
        return 1;
    }
    if (m && msg->equals("deactivate"))
    {
        m->active = false;
        m->timeLeft = 0.0f;
        return 1;
    }
    if (m && msg->equals("restartAnim"))
        m->firePoseTime = 0.0f; // and on to the base, which answers -1
    return eObject::handler(self, msg);
}

void eFirePosMaster::releaseCtrls()
{
    for (eRef<eCtrlBase>& c : ctrls)
    {
        // A blend is let go only if it still points to this master. It remains on the bone and
        // passes on the bone's own animation. Slots that begin left empty are skipped.
        if (eFirePosCtrl* f = static_cast<eFirePosCtrl*>(c.get()); f && f->master == this)
            f->master = nullptr;
        c = nullptr;
    }
}

void eFirePosMaster::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    for (int i = 0; i < 3; ++i)
    {
        eNode* n = findNodeByNameAndType(actor, eString(kBones[i]), &eTransform::_TypeInfo);
        if (!n)
            errorf("Cannot find xform %s in eFirePosMaster ! \n", kBones[i]);
        eTransform* bone = static_cast<eTransform*>(n);
        eCtrl<eSRP>* own = bone->srpCtrl.get();
        if (own && own->instanceOf(&eMultiCtrl<eCtrl<eSRP>>::_TypeInfo))
        {
            eFirePosCtrl* f = new eFirePosCtrl(static_cast<eMultiCtrl<eCtrl<eSRP>>*>(own), this);
            // The blend took its counted reference to the multi-track controller when it was
            // constructed, so that controller survives losing its place on the bone.
            bone->setSRPCtrl(f);
            ctrls[i] = f;
        }
        else if (eFirePosCtrl* f = blendOf(bone); f && !f->master)
        {
            // A blend left by an earlier session of this gadget.
            f->master = this;
            // The adopted blend starts from the bone's own animation. A blend that still has a
            // master is left to it, and its slot here stays empty.
            f->b = 0.0f;
            ctrls[i] = f;
        }
    }
    eAnimate* clock = actor->getAnimate();
    firePoseAnim = clock->getAnimByName(eString("fire_pos"));

    eNode* armNode = findNodeByNameAndType(actor, eString("RightArm"), &eTransform::_TypeInfo);
    arm = static_cast<eTransform*>(armNode);
    // This has to follow the loop above: the loop looks for a multi-track controller directly on
    // the bone, and the extra rotation is meant to sit in front of the blend.
    attachMultiRotController(&arm, &armRotCtrl);

    // The flag keeps a second begin without an end from registering the callback twice.
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }

    if (eApplication::_Current && eApplication::_Current->instanceOf(&eGameApplication::_TypeInfo))
        if (Actor* hero = static_cast<eGameApplication*>(eApplication::_Current)->getHero())
        {
            // The pass goes over the application's hero, which need not be the actor that owns
            // this gadget.
            NoMipmapTf pass;
            hero->traverse(pass);
        }
}

void eFirePosMaster::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    releaseCtrls();
    Gadget::end(a, s);
}

void eFirePosMaster::restart()
{
    Gadget::restart();
    // The blend position b is not reset, so a pose that was showing fades out over blendFactorOut
    // frames rather than vanishing at once.
    active = false;
    timeLeft = 0.0f;
    aimAngle = 0.0f;
}

Actor* eFirePosMaster::findTarget()
{
    if (!actor)
        return nullptr;
    // A copy: a target may leave the list while it is walked.
    eArray<eEggTarget*> targets;
    for (int i = 0; i < eMultiTargetThrower::_Targets.length(); ++i)
        targets.add(eMultiTargetThrower::_Targets[i]);
    float best = 1e11f;
    eEggTarget* chosen = nullptr;
    for (int i = 0; i < targets.length(); ++i)
    {
        eEggTarget* t = targets[i];
        if (!t || !t->isEnabled())
            continue;
        const ePoint3 p = t->getTargetPos();
        const float cost = calculateTargetCost(actor, p, true, 2100.0f);
        const float d = (actor->worldSRP.position - p).length();
        // A negative cost rules a target out, and of two equal costs the earlier in the list wins.
        if (d > 2100.0f || cost < 0.0f || cost >= best)
            continue;
        best = cost;
        chosen = t;
    }
    if (!chosen || !chosen->actor)
        return nullptr;
    // The cone is tested for the cheapest target alone; if that one stands outside, the answer is
    // null and the next cheapest is not tried.
    return checkIfActorInCone(actor, chosen->actor, 30.0f, nullptr, 200.0f) ? chosen->actor : nullptr;
}

void eFirePosMaster::postUpdate()
{
    if (!actor)
        return;
    // At a delta of 1 the default 30 frames end on the thirtieth call. Without a current scene the
    // delta is 0 and the countdown stands still.
    if (timeLeft > 0.0f)
    {
        eScene* scene = eScene::current();
        timeLeft -= scene ? scene->getAnimate()->getDelta() : 0.0f;
        // Run out at zero too: with whole-frame steps the count lands on
        // 0 exactly and would otherwise never end.
        if (timeLeft <= 0.0f)
        {
            timeLeft = 0.0f;
            active = false;
        }
    }
    // While inactive, aimAngle and firePoseTime keep their values, so the next activation resumes
    // from them unless restart or restartAnim has cleared the one or the other.
    if (!active)
    {
        if (armRotCtrl)
        {
            armRotCtrl->interpolationFactor = 0.1f;
            armRotCtrl->setRot(eQuat::identityQuat);
        }
        return;
    }

    if (Actor* target = findTarget())
    {
        const eQuat q = actor->worldSRP.rotation;
        int h = 0;
        if (std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z) > 0.000001f)
        {
            const float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
            // acos gives half the rotation angle, and 10430.4 converts radians to 1/65536 turns: w
            // = 0.7071 gives 8192, doubled to 16384, a quarter turn. Clamping w first keeps acos
            // from returning NaN after rounding.
            h = 2 * eFloatToInt(std::acos(w) * 10430.4f);
            if (q.z < 0.0f)
                h = -h;
        }
        const ePoint3 d = actor->worldSRP.position - target->worldSRP.position;
        const int t = eFloatToInt(std::atan2(d.x, d.y) * 10430.4f);
        // Cutting the difference to 16 bits picks the shorter way round: t = -30000 and h = 30000
        // differ by -60000, which wraps to 5536, about 30 degrees. The unsigned subtraction makes
        // the wrap well defined.
        const int16_t delta = int16_t(uint16_t(uint32_t(t) - uint32_t(h)));
        // Each call covers a twentieth of the remaining way: for a steady 20 degrees the angle
        // goes 0, 1, 1.95. The smoothing counts calls, not elapsed time.
        aimAngle = 0.95f * aimAngle + 0.05f * float(delta) * 360.0f / 65536.0f;
    }
    else
        aimAngle *= 0.99f;
    aimAngle = aimAngle < -30.0f ? -30.0f : (aimAngle > 30.0f ? 30.0f : aimAngle);
    eScene* scene = eScene::current();
    // Advanced before the arm check below, because the bone blends need the pose time even when
    // there is no arm controller.
    firePoseTime += scene ? scene->getAnimate()->getDelta() : 0.0f;

    if (!arm || !armRotCtrl)
        return;
    const eQuat P = parentWorldRot(arm);
    ePoint3 v = P * ePoint3(0.0f, 1.0f, 0.0f);
    const float vn = v.length();
    if (vn > 0.0f)
        v = v / vn;
    eQuat C = eQuat::identityQuat;
    const float k = std::sqrt(v.x * v.x + v.y * v.y);
    // C turns about X by the elevation of the parent's Y axis; 182.044 is 65536 / 360. For v = (0,
    // 0.8, 0.6) that is about 36.9 degrees. An almost vertical axis has no usable horizontal part,
    // and C stays identity.
    if (k > 0.0001f)
        C = turnAbout(ePoint3(1.0f, 0.0f, 0.0f), std::atan2(v.z, k) * kDegrees * 182.044f);
    const ePoint3 F = flatNormal(actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f));
    const ePoint3 G = flatNormal(P * ePoint3(0.0f, -1.0f, 0.0f));
    // Subtracting the parent's heading makes the aim relative to the actor's facing rather than to
    // the twist of the body above the arm: headings of 40 and 25 with an aim of 10 give 25
    // degrees.
    const float y = std::atan2(F.x, F.y) * kDegrees - std::atan2(G.x, G.y) * kDegrees + aimAngle;
    const eQuat Y = turnAbout(ePoint3(0.0f, 0.0f, 1.0f), y * 182.044f);
    // The Hamilton product C (x) Y.
    const eQuat r(C.w * Y.x + C.x * Y.w + C.y * Y.z - C.z * Y.y, C.w * Y.y + C.y * Y.w + C.z * Y.x - C.x * Y.z,
                  C.w * Y.z + C.z * Y.w + C.x * Y.y - C.y * Y.x, C.w * Y.w - C.x * Y.x - C.y * Y.y - C.z * Y.z);
    // Set on each active call, because the inactive branch leaves the factor at 0.1.
    armRotCtrl->interpolationFactor = 1.0f;
    armRotCtrl->setRot(r);
}
