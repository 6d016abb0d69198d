/*
 * Advances an animated transform step by step: update moves the player's time, lets the
 * controllers set the local placement, derives the world placement from it and hands clock and
 * world placement to the subtree. Flag bits steer this path, and the message handler switches
 * several of them by name. Loading and the initial-pose setters fix the pose that restart returns
 * to. Once the player reports a changed state, commit marks the pivot terminal; restart and
 * playTrack then do nothing until begin clears the mark.
 */
#include "engine/scene/Pivot.h"

#include "engine/scene/PhyTriMesh.h"

#include "engine/collision/IsectAction.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/render/MatrixStack.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/core/FloatPair.h"
#include "engine/core/String2.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

E_TYPE_IMPL(ePivot, eTransform, 0xAA3456, TYPE_CLASS, &ePivot::handler, nullptr, 0)

eObserver* (*ePivot::_CurrentObserver)() = nullptr;

// ---------------------------------------------------------------------------
// Life cycle

ePivot::ePivot() : initialSRP(eCtorIDENTITY), baseScale(1.0f), degradationDist(0.0f)
{
    // The default 0x00071000 is SRP_INHERITANCE, RELATIVE_CTRL, DELTA_MODE and CTRL_BLEND
    // together. ANIM_INHERITANCE is not in it, so children run on this pivot's own player unless
    // it is switched on.
    flags |= DEFAULT_PIVOT_FLAGS;
}

ePivot::ePivot(const eString& n, eGroup* p)
    : eTransform(n, p), initialSRP(eCtorIDENTITY), baseScale(1.0f), degradationDist(0.0f)
{
    flags |= DEFAULT_PIVOT_FLAGS;
}

ePivot::ePivot(ePivot& source, eCloner& cloner)
    : eTransform(source, cloner), initialSRP(source.initialSRP), baseScale(source.baseScale),
      degradationDist(0.0f)
{
    // The tracks are shared with the source.
    anim.tracks.grow(source.anim.tracks.count);
    for (eRef<eTrack>& t : source.anim.tracks)
        anim.tracks.add(t);
    // Emitters go through the cloner, unlike the tracks, so that the copy registers what the
    // cloner returns for each.
    for (eRef<eTransform>& e : source.sndEmiters)
        registerSndEmiter(static_cast<eTransform*>(cloner.cloneObject(e)));
    if (anim.tracks.count > 1)
        anim.play(0, 0.0f, 0.0f, 0.0f);
    else
        anim.quartz(0, 0.0f);
    // Copied after play or quartz, so the source's paused state stands whatever starting the track
    // did to it.
    anim.paused = source.anim.paused;
    anim.playOnRestart = source.anim.playOnRestart;
}

// This body runs before the base-class destructors, so the subtree is still attached and can be
// walked.
ePivot::~ePivot()
{
    // A skinned mesh under one of its own bones holds that bone, which holds
    // the mesh: the loop is cut here, or the subtree outlives the pivot.
    ePhyTriMesh::unrefPhysiqueBones(this);
    sndEmiters.empty();
    outerSRPCtrl = nullptr;
}

eObject* ePivot::clone(eCloner& cloner)
{
    return new ePivot(*this, cloner);
}

void ePivot::serialize(eArchive& ar)
{
    eTransform::serialize(ar);
    anim.serialize(ar);
    if (!ar.isQuickSave())
    {
        // A placeholder integer, written as 0 and ignored on loading. Quick saves leave it out on
        // both sides, so reader and writer must agree on the mode.
        int reserved = 0;
        ar << reserved;
    }
    // The initial pose has no field of its own in the archive. After loading, restart returns to
    // the local placement that was saved.
    if (ar.isLoading())
        initialSRP = localSRP;
}

void ePivot::registerSndEmiter(eTransform* e)
{
    sndEmiters.add(eRef<eTransform>(e));
}

void ePivot::enableSRPInheritance(bool on)
{
    if (on)
        flags |= SRP_INHERITANCE;
    else
        flags &= ~unsigned(SRP_INHERITANCE);
    // The flag decides the frame in which recomputeSphBound works, so a bound computed under the
    // old setting is stale.
    dirtySphBound();
}

// ---------------------------------------------------------------------------
// The update step

eSRP ePivot::getSRPCtrlDelta()
{
    if (!srpCtrl)
        return eSRP(eCtorIDENTITY);
    // With CTRL_BLEND the controller gets the whole player and can combine its slots; otherwise it
    // gets just the newest slot.
    if (flags & CTRL_BLEND)
        return srpCtrl->getDelta(&anim);
    return srpCtrl->getDelta(&anim.newest());
}

// Called by update after the controllers and before the world placement is derived, so a change an
// override makes to localSRP takes effect in the same step.
void ePivot::updatePivot(float) {}

void ePivot::update(eAnimate* parentClock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    // Must come before any change to worldSRP, because the moved test below compares against it.
    prevWorldSRP = worldSRP;
    // A paused player only takes the step length. The rest of the step still runs, so a paused
    // pivot keeps following its parent.
    if (anim.paused)
        anim.setDelta(dt);
    else
        anim.update(dt, time, parentClock);

    // The outer controller wins when both are set. With RELATIVE_CTRL off, neither is evaluated
    // and localSRP keeps what others wrote to it.
    if ((flags & RELATIVE_CTRL) && (srpCtrl || outerSRPCtrl))
    {
        eSRP old = localSRP;
        if (outerSRPCtrl)
            localSRP = outerSRPCtrl->getValue(anim.getOuterTime());
        else if (flags & DELTA_MODE)
        {
            localSRP = getSRPCtrlDelta() + old;
            // Adding a delta can leave the quaternion off unit length, and the error would build
            // up over the steps. norm() is the squared length, hence the root: a norm of 4 divides
            // by 2. A zero rotation is left alone to avoid dividing by zero.
            float n = localSRP.rotation.norm();
            if (n != 0.0f)
                localSRP.rotation = localSRP.rotation / std::sqrt(n);
        }
        else
            localSRP = srpCtrl->getValue(&anim);
        if (localSRP != old)
            dirtySphBound();
    }

    updatePivot(dt);

    const bool inherit = (flags & SRP_INHERITANCE) != 0;
    if (parentMoved && !inherit)
        dirtySphBound(); // the bound lies in the parent's frame, which moved
    if (parentWorld && inherit)
        eSRP::concat(worldSRP, *parentWorld, localSRP);
    else
        worldSRP = localSRP;
    // Handed down so that the subtree learns of a move that began here or at any level above.
    const bool moved = parentMoved || worldSRP != prevWorldSRP;
    if (alBox)
        alBox->setPos(worldSRP.position);

    // The limit lies 1024 beyond degradationDist: 500 gives 1524, compared squared because norm()
    // is the squared length. Past it the pivot's own placement is already up to date, but the
    // return skips the node's own update and the children, which keep their last placement until
    // the observer comes back within range.
    if (degradationDist > 0.0f && _CurrentObserver)
    {
        if (const eObserver* o = _CurrentObserver())
        {
            ePoint3 d = o->getLocalPos() - worldSRP.position;
            float limit = degradationDist + 1024.0f;
            if (d.norm() > limit * limit)
            {
                for (eRef<eTransform>& e : sndEmiters)
                    e->update(parentClock, dt, time, &worldSRP, moved);
                return;
            }
        }
    }

    // The choice affects only what lies below; this pivot's own player was advanced above either
    // way.
    eAnimate* clock = (flags & ANIM_INHERITANCE) ? parentClock : &anim;
    eNode::update(clock, dt, time, &worldSRP, moved);
    updateChildren(clock, dt, time, &worldSRP, moved);
}

void ePivot::restart(eAnimate* clock)
{
    if (isTerminal())
        return;
    anim.restart();
    // The local pose comes first, then the world placement built on it, then the children: a child
    // pivot's restart reads this worldSRP to build its own.
    localSRP = initialSRP;
    eTransform* above = getParentTransform();
    if (above && (flags & SRP_INHERITANCE))
        eSRP::concat(worldSRP, above->worldSRP, localSRP);
    else
        worldSRP = localSRP;
    // Equal placements keep the jump back to the initial pose from looking like movement.
    prevWorldSRP = worldSRP;
    eGroup::restart((flags & ANIM_INHERITANCE) ? clock : &anim);
    if (alBox)
        alBox->setPos(worldSRP.position);
    dirtySphBound();
}

void ePivot::commitPivot()
{
    if (!isTerminal() && anim.wasStateChanged())
        terminalize();
}

void ePivot::commit()
{
    commitPivot();
    eTransform::commit();
}

void ePivot::begin()
{
    // Lifts the mark so that restart and playTrack work again; a later commit can set it anew.
    flags &= ~unsigned(TERMINAL);
    eTransform::begin();
}

// ---------------------------------------------------------------------------
// Placement and drawing

void ePivot::postLoadLocalSRP(eArchive* ar)
{
    if (flags & SRP_INHERITANCE)
        eTransform::postLoadLocalSRP(ar);
    else
        worldSRP = localSRP;
}

void ePivot::applyTransformToModelviewStack(eMatrixStack& stack)
{
    // Without inheritance the pivot stands in world space, whatever lies
    // above it.
    if (!(flags & SRP_INHERITANCE))
        stack.loadView();
    eTransform::applyTransformToModelviewStack(stack);
}

void ePivot::recomputeSphBound()
{
    // With inheritance on, localSRP is relative to the parent and the transform's own computation
    // fits.
    if (flags & SRP_INHERITANCE)
    {
        eTransform::recomputeSphBound();
        return;
    }
    eGroup::recomputeSphBound();
    // A negative radius marks a bound with nothing in it, which must not be transformed.
    if (sphBound.radius < 0.0f)
        return;
    // Here localSRP is a world placement, while the bound has to be in the parent's frame. The
    // children's sphere goes to world space first, then back through the parent's inverse: with
    // translations only, a centre at 1, local at 10 and parent at 4 give 11, then 7. This is why
    // update marks the bound dirty when the parent moves.
    eSphere inner = sphBound, world;
    eSRP_xform(localSRP, world, inner);
    // Without a transform above, the bound stays in world space.
    if (eTransform* above = getParentTransform())
        eSRP_xform(above->worldSRP.inverse(), sphBound, world);
    else
        sphBound = world;
}

int ePivot::isect(eIsectAction& action)
{
    return action.isectPivot(this);
}

float ePivot::getRotZ()
{
    // 57.29578 is 180 / pi, from radians to degrees.
    return computeYaw(worldSRP.rotation) * 57.29578f;
}

eQuat ePivot_rotZ(float degrees)
{
    // 182.04445 is 65536 / 360, so 90 degrees become 16384 units. Halving gives 8192, and 8192 *
    // 0.000095873799 is about 0.7854, the half angle pi / 4 a quaternion needs. The mask wraps
    // whole turns: 360 degrees give 65536, halved 32768, masked 0, which is the identity. Negative
    // angles wrap to the matching positive turn.
    int n = eFloatToInt(degrees * 182.04445f);
    float half = float((n >> 1) & 0x7FFF) * 0.000095873799f;
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

void ePivot::dump(std::ostream& os, int indent)
{
    eTransform::dump(os, indent);
    anim.dumpTracks(os);
}

// ---------------------------------------------------------------------------
// Playing

void ePivot::playTrack(int index)
{
    if (isTerminal())
        return;
    // A bad index leaves the current playback as it is.
    if (index < 0 || index >= anim.numTracks())
    {
        dcolorRed();
        warningf("%s trackID %i out of range.", getFullName().c_str(), index);
        dcolorNormal();
        return;
    }
    anim.play(index, 0.0f, 0.0f, 0.0f);
}

void ePivot::playTrack(const eString& track)
{
    if (isTerminal())
        return;
    int index = anim.getAnimByName(track);
    if (index < 0)
    {
        dcolorRed();
        warningf("WARNING: ePivot::play(): Anim <%s> not found in actor '%s'.", track.c_str(), name.c_str());
        dcolorNormal();
        return;
    }
    anim.play(index, 0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Messages

namespace {

// The object an object message carries, or null.
eRefCounter* msgObject(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
}

// Null also when the message carries an object of another type, so callers need just one test.
eTransform* msgTransform(eMsg* msg)
{
    eRefCounter* o = msgObject(msg);
    return o && o->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(o) : nullptr;
}

// Lists the messages with the argument type each takes. A name listed several times, such as play,
// accepts each of those forms. The plain names and those with a type have their branches in
// handler, so the two must be kept in step; the enumMethod entries have none there and pass on to
// the transform's handler.
void declarePivot(eEnumMsg* em)
{
    static const char* const plain[] = {"enableAnimInheritance", "disableAnimInheritance", "enableSRPInheritance",
                                        "disableSRPInheritance", "restart",                "setCtrlBlendEnabled",
                                        "setCtrlBlendDisabled",  "disableRelativeCtrl",    "enableRelativeCtrl",
                                        "pause",                 "resume"};
    for (const char* m : plain)
        em->enumMsg(m, nullptr);
    em->enumMsg("setScl", &eFloat::_TypeInfo);
    em->enumMsg("play", nullptr);
    em->enumMsg("play", &eFloat::_TypeInfo);
    em->enumMsg("play", &eString2::_TypeInfo);
    em->enumMsg("setPos", &eTransform::_TypeInfo);
    em->enumMsg("setRot", &eTransform::_TypeInfo);
    em->enumMsg("setRotZ", &eFloat::_TypeInfo);
    em->enumMsg("setInitialPosRot", &eTransform::_TypeInfo);
    em->enumMsg("setRate", &eFloatPair::_TypeInfo);
    em->enumMsg("setRate", &eFloat::_TypeInfo);
    const eTypeInfo* cls = &ePivot::_TypeInfo;
    enumMethod<&ePivot::getTime>(em, "getTime", cls);
    enumMethod<&ePivot::getRotZ>(em, "getRotZ", cls);
    enumMethod<&ePivot::numTracks>(em, "numTracks", cls);
    enumMethod<&ePivot::isAtEndOfTrack>(em, "isAtEndOfTrack", cls);
    enumMethod<&ePivot::setOuterTime>(em, "setOuterTime", cls);
    enumMethod<&ePivot::restartOuterAnim>(em, "restartOuterAnim", cls);
    enumMethod<&ePivot::pauseOuterAnim>(em, "pauseOuterAnim", cls);
    enumMethod<&ePivot::resumeOuterAnim>(em, "resumeOuterAnim", cls);
    enumMethod<&ePivot::playFromFrame>(em, "playFromFrame", cls);
    enumMethod<&ePivot::setInitialPos>(em, "setInitialPos", cls);
    enumMethod<&ePivot::setInitialRot>(em, "setInitialRot", cls);
    enumMethod<&ePivot::setInitialScl>(em, "setInitialScl", cls);
    enumMethod<&ePivot::getInitialPos>(em, "getInitialPos", cls);
    enumMethod<&ePivot::getInitialRot>(em, "getInitialRot", cls);
    enumMethod<&ePivot::getInitialScl>(em, "getInitialScl", cls);
}

} // namespace

int ePivot::handler(eObject* self, eMsg* msg)
{
    // Answered before the null test on self, since listing the messages needs no instance. The
    // base handler then adds its own.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declarePivot(static_cast<eEnumMsg*>(msg));
        return eTransform::handler(self, msg);
    }
    if (!self)
        return eTransform::handler(self, msg);
    ePivot* p = static_cast<ePivot*>(self);
    // One switch message: the flag bit it touches, whether it sets or clears it, and whether the
    // bound must be recomputed afterwards.
    struct Bit
    {
        const char* name;
        unsigned int bit;
        bool on;
        bool dirties;
    };
    static const Bit bits[] = {
        {"enableAnimInheritance", ANIM_INHERITANCE, true, false},
        {"disableAnimInheritance", ANIM_INHERITANCE, false, false},
        {"enableSRPInheritance", SRP_INHERITANCE, true, true},
        {"disableSRPInheritance", SRP_INHERITANCE, false, true},
    };
    for (const Bit& b : bits)
        if (msg->equals(b.name))
        {
            if (b.on)
                p->flags |= b.bit;
            else
                p->flags &= ~b.bit;
            if (b.dirties)
                p->dirtySphBound();
            return 1;
        }
    if (msg->equals("restart"))
    {
        // The message brings no parent clock, so the pivot's own player stands in for it. On a
        // terminal pivot restart does nothing, but launchScene is still called.
        p->restart(&p->anim);
        launchScene(p);
        return 1;
    }
    static const Bit later[] = {
        {"setCtrlBlendEnabled", CTRL_BLEND, true, false},
        {"setCtrlBlendDisabled", CTRL_BLEND, false, false},
        {"disableRelativeCtrl", RELATIVE_CTRL, false, false},
        {"enableRelativeCtrl", RELATIVE_CTRL, true, false},
    };
    // This loop doesn't read the dirties field; an entry that needs the bound recomputed belongs
    // in the first table.
    for (const Bit& b : later)
        if (msg->equals(b.name))
        {
            if (b.on)
                p->flags |= b.bit;
            else
                p->flags &= ~b.bit;
            return 1;
        }
    if (msg->equals("setScl"))
    {
        float v;
        // A message without a number changes nothing but still counts as handled; setRotZ does the
        // same.
        if (eGetMessageNumber(msg, v))
            p->setScl(v);
        return 1;
    }
    if (msg->equals("play"))
    {
        eString track;
        float v;
        // A number picks the track by index, a text by name, and a bare message or a null
        // reference plays track 0. Other contents play nothing, yet the message is still taken.
        if (eGetMessageNumber(msg, v))
            p->playTrack(eFloatToInt(v));
        else if (eGetMessageText(msg, track))
            p->playTrack(track);
        else if (msg->getType() == &eMsg::_TypeInfo ||
                 (msg->instanceOf(&eRefMsg::_TypeInfo) && !static_cast<eRefMsg*>(msg)->value))
            p->playTrack(0);
        return 1;
    }
    if (msg->equals("pause"))
    {
        p->pause();
        return 1;
    }
    if (msg->equals("resume"))
    {
        p->resume();
        return 1;
    }
    if (msg->equals("setPos"))
    {
        if (eTransform* t = msgTransform(msg))
            p->setPos(t->getPos());
        // Returned whether or not the message carried a transform.
        return -1;
    }
    if (msg->equals("setRot"))
    {
        if (eTransform* t = msgTransform(msg))
            p->setRot(t->getRot());
        return -1;
    }
    if (msg->equals("setRotZ"))
    {
        float v;
        if (eGetMessageNumber(msg, v))
            p->setRot(ePivot_rotZ(v));
        return 1;
    }
    if (msg->equals("setInitialPosRot"))
    {
        if (eTransform* t = msgTransform(msg))
        {
            // Rotation and position come from the transform and the initial scale is kept. The
            // current pose doesn't change; the new one shows at the next restart.
            p->initialSRP = eSRP(t->getRot(), t->getPos(), p->initialSRP.scale);
            std::ostringstream text;
            text << p->initialSRP;
            informationf("setInitialSRP: %s", text.str().c_str());
        }
        return -1;
    }
    // Only reference messages are taken here; a setRate of another message type goes on to the
    // base handler.
    if (msg->equals("setRate") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* o = msgObject(msg);
        // A pair supplies both arguments of setRate, a single number the first with 0 as the
        // second. An object that is neither leaves the rate unchanged.
        if (o && o->instanceOf(&eFloatPair::_TypeInfo))
            p->anim.setRate(static_cast<eFloatPair*>(o)->first, static_cast<eFloatPair*>(o)->second);
        else if (float rate = 0.0f; eGetNumber(o, rate))
            p->anim.setRate(rate, 0.0f);
        return 1;
    }
    return eTransform::handler(self, msg);
}
