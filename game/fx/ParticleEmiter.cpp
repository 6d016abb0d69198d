/*
 * Steps a particle effect's clock and pose and has its child sets give birth from them. Both ways
 * in, the node update for one-shots and the draw for looping emitters, lead to calculateUpdate,
 * which measures the step, picks the pose, lets fillParams turn the global curves into one
 * eGlobalParams and hands that to the sets. Pausing and finishing work through flags: paused or
 * finished makes the next update disable the node, and a restart clears finished. A one-shot comes
 * out of loading paused, so it draws nothing until setPaused(false) is called.
 */
#include "game/fx/ParticleEmiter.h"

#include "engine/app/Application.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleSet.h"
#include "engine/render/DrawContext.h"
#include "engine/render/PrtLookUp.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <iostream>

// Only the kinds are made: the factory yields nothing.
E_TYPE_IMPL(eParticleEmiter, eGroup, 0x1E000, TYPE_ABSTRACT, &eParticleEmiter::handler, nullptr, 0)

int eParticleEmiter::_InstanceCount = 0;

namespace
{

const unsigned int PROXY_CLASS_ID = 0x13454032;

void curveRanges(eLinearCtrl& c, float yMax)
{
    c.setRangeX(0.0f, 100.0f, 100.0f);
    c.setRangeY(0.0f, yMax, yMax);
}

int randomUpdateCounter()
{
    return int(eRnd::ranf() * 1024.0f);
}

// A table index wrapped into one turn of tenths of a degree, so that no
// spread or draw reads outside the filled sines.
inline int wrapTenths(int i)
{
    // The remainder keeps the sign of i, so negatives need one more turn: -1 becomes 3599, and
    // -3601 gives -1 and then 3599 too.
    i %= 3600;
    return i < 0 ? i + 3600 : i;
}

} // namespace

// Cosines are read from the sine table 900 entries (90 degrees) further on, so the table must
// reach index 4499. For a = 0, b = 900 the result is (1, 0, 0); for b = 0 it is +Z whatever a is.
ePoint3 eParticleDirection(int a, int b)
{
    a = wrapTenths(a);
    b = wrapTenths(b);
    const float* t = ePrtLookUp::sinfTbl;
    const float sa = t[a], ca = t[a + 900], sb = t[b], cb = t[b + 900];
    return ePoint3(ca * sb, sa * sb, cb);
}

// ---------------------------------------------------------------------------
// eGlobalCtrl

eGlobalCtrl::eGlobalCtrl() : age(0.0f), duration(1000.0f), loop(true)
{
    curveRanges(curve0, 1.0f);
    curveRanges(alphaCurve, 1.0f);
    curveRanges(scaleCurve, 2.0f);
    curveRanges(speedCurve, 2.0f);
}

// Only the last key moves; inner keys keep their x. Keys at 0, 50 and 100 with t = 200 end up at
// 0, 50 and 200. The segments are derived from the keys, so they are recalculated after the move.
void eGlobalCtrl::setLifetime(float t)
{
    duration = t;
    for (eLinearCtrl* c : {&curve0, &alphaCurve, &scaleCurve, &speedCurve})
    {
        c->setRangeX(0.0f, t, 100.0f);
        if (c->getNumKeys() > 1)
        {
            c->getKey(c->getNumKeys() - 1).x = t;
            c->calculateSegments();
        }
    }
}

// The order of the fields is the archive format. The per-step values are stored too, although
// fillParams computes them afresh at every step.
void eGlobalCtrl::serialize(eArchive& ar)
{
    ar << age;
    curve0.serialize(ar);
    alphaCurve.serialize(ar);
    scaleCurve.serialize(ar);
    speedCurve.serialize(ar);
    ar << duration << loop;
    ar << params.emitterTime << params.stepLength << params.cycleDuration << params.value0 << params.globalScale
       << params.globalAlpha << params.globalSpeed << params.looping;
    if (ar.isLoading())
        params.emitterTime = 0.0f;
    ar << params.multiplier0 << params.scaleMultiplier << params.masterBlend << params.speedMultiplier;
    setLifetime(duration);
    // The blend in the archive is read only to keep the stream in step; an effect starts at full
    // blend and gets another one through "setMasterBlend".
    params.masterBlend = 1.0f;
    params.emitterScale = 1.0f;
}

// ---------------------------------------------------------------------------
// eParticleEmiter

eParticleEmiter::eParticleEmiter()
    : lastTime(-1.0f), timeStep(0.0f), spreadX(0.0f), spreadY(0.0f), spreadXStartAngle(0.0f),
      spreadYStartAngle(0.0f), position(0.0f), previousPosition(0.0f), rotation(0.0f, 0.0f, 0.0f, 0.0f), scale(0.0f),
      pausedByDefault(false), paused(false), degradationLevel(0), degradation(0.0f), degradationStart(32000.0f),
      degradationEnd(16000.0f), updateCounter(randomUpdateCounter()), updated(false), sample(nullptr),
      keepSound(false), linkedTransform(nullptr), linkedActor(nullptr), linkedOffset(0.0f), local(false),
      localFlag2(false), prototype(this), cloneCount(1), snapPosition(true)
{
    ++_InstanceCount;
    // A default of radius 128 about the origin, which setBoxBound and restartThenPlay replace.
    setSphBound(eSphere(ePoint3(0.0f), 128.0f));
    setSphBoundStatic(true);
}

// The copy takes the settings and pose but not the running state: it has no last time, counts from
// its own random number and is not linked to the source's transform or actor. The prototype
// pointer is passed on, so a clone of a clone counts towards the same first emitter.
eParticleEmiter::eParticleEmiter(eParticleEmiter& source, eCloner& cloner)
    : eGroup(source, cloner), assetName(source.assetName), lastTime(-1.0f), timeStep(0.0f), spreadX(source.spreadX),
      spreadY(source.spreadY), spreadXStartAngle(source.spreadXStartAngle),
      spreadYStartAngle(source.spreadYStartAngle), position(source.position),
      previousPosition(source.previousPosition), rotation(source.rotation), scale(source.scale),
      pausedByDefault(source.pausedByDefault), paused(source.paused), degradationLevel(source.degradationLevel),
      degradation(source.degradation), degradationStart(source.degradationStart),
      degradationEnd(source.degradationEnd), updateCounter(randomUpdateCounter()), updated(false),
      soundName(source.soundName), sample(source.sample), keepSound(source.keepSound), linkedTransform(nullptr),
      linkedActor(nullptr), linkedOffset(0.0f), local(source.local), localFlag2(source.localFlag2),
      prototype(source.prototype), cloneCount(1), snapPosition(true)
{
    ++_InstanceCount;
    globalCtrl.age = source.globalCtrl.age;
    globalCtrl.curve0 = source.globalCtrl.curve0;
    globalCtrl.alphaCurve = source.globalCtrl.alphaCurve;
    globalCtrl.scaleCurve = source.globalCtrl.scaleCurve;
    globalCtrl.speedCurve = source.globalCtrl.speedCurve;
    globalCtrl.duration = source.globalCtrl.duration;
    globalCtrl.loop = source.globalCtrl.loop;
    globalCtrl.params = source.globalCtrl.params;
    // The params copied above may carry finished from a spent one-shot, which would switch the
    // clone off at its first update. This clears it, along with the copied age.
    globalCtrl.restart();
    if (source.soundEmiter)
        soundEmiter = cloner.clone(source.soundEmiter);
    if (prototype)
        ++prototype->cloneCount;
}

eParticleEmiter::~eParticleEmiter()
{
    --_InstanceCount;
}

// Compares the exact type, not the ancestry, so sound emitters and other children are passed over
// and the cast holds. Empty child slots are skipped.
template <class F>
void eParticleEmiter::forEachSet(F f)
{
    for (int i = 0; i < children.count; ++i)
    {
        eNode* n = children[i].get();
        if (n && n->getType()->UID == eParticleSet::_TypeInfo.UID)
            f(static_cast<eParticleSet*>(n));
    }
}

bool eParticleEmiter::canBlockParent()
{
    eGroup* p = getParent();
    // A parent with a second child must stay on, or switching it off would take the sibling with
    // it.
    if (!p || p->numChildren() != 1)
        return false;
    return p->getType()->UID == PROXY_CLASS_ID || p->getName() == eString("$pmt");
}

void eParticleEmiter::disableForGood(bool withParent)
{
    flags &= ~unsigned(ENABLED | ENABLED_ON_RESTART);
    if (withParent && canBlockParent())
        getParent()->flags &= ~unsigned(ENABLED | ENABLED_ON_RESTART);
}

// The two directions differ. Pausing only sets the flag, and the next update disables the node;
// unpausing must enable the node, and the parent where allowed, right here, to undo what update
// did to them.
void eParticleEmiter::setPaused(bool b)
{
    paused = b;
    if (!b)
    {
        setEnable(true);
        if (canBlockParent())
            getParent()->setEnable(true);
    }
}

void eParticleEmiter::takePose(eTransform* t)
{
    position = t->worldSRP.position;
    previousPosition = t->prevWorldSRP.position;
    rotation = t->worldSRP.rotation;
    scale = t->worldSRP.scale;
}

// Advances the clock by step and evaluates the curves at the new age. The order counts:
// emitterScale goes into globalScale, and globalScale into globalSpeed. With a scale curve at 0.5,
// a multiplier of 2 and an emitter scale of 3, globalScale is 3, and a speed curve and multiplier
// of 1 then give a globalSpeed of 3.
void eParticleEmiter::fillParams(float step, float opacity)
{
    eGlobalCtrl& g = globalCtrl;
    eGlobalParams& p = g.params;
    p.emitterScale = scale;
    g.age += step;
    p.emitterTime = g.age;
    p.stepLength = step;
    p.cycleDuration = g.duration;
    p.looping = g.loop;
    // Set here and left set; only a restart of the global control clears it.
    if (g.age >= g.duration && !g.loop)
        p.finished = true;
    // A looping emitter wraps its age into the cycle: age 250 with duration 100 reads the curves
    // at 50. A zero duration would make fmod return NaN, so it reads them at 0.
    const float c = g.duration != 0.0f ? std::fmod(g.age, g.duration) : 0.0f;
    p.globalScale = g.scaleCurve.getValue(c) * p.scaleMultiplier * p.emitterScale;
    p.globalAlpha = g.alphaCurve.getValue(c) * p.masterBlend * opacity;
    p.value0 = g.curve0.getValue(c) * p.multiplier0;
    p.globalSpeed = g.speedCurve.getValue(c) * p.speedMultiplier * p.globalScale;
}

// One step of the effect. The pose comes from the first that applies: the identity for local
// emitters, the linked transform, then the one passed in. With none of them the pose last given
// stays, which is how setNextSRP takes effect.
void eParticleEmiter::calculateUpdate(float time, eTransform* transform, float opacity)
{
    if (lastTime < 0.0f)
    {
        lastTime = time;
        timeStep = 0.5f;
    }
    else
    {
        // The step is held between 0.001 and 1 frame. A looping emitter last drawn at time 10 and
        // drawn again at 14 steps by 1, not 4, so it goes on where it was instead of catching up.
        timeStep = std::clamp(time - lastTime, 0.001f, 1.0f);
        lastTime = time;
    }
    // Tested after lastTime has moved on, so the time spent paused is not counted when the effect
    // resumes.
    if (paused)
        return;

    if (local)
    {
        // Local particles live in the emitter's own frame; drawContent supplies the world matrix
        // when they are drawn.
        position = ePoint3(0.0f);
        previousPosition = ePoint3(0.0f);
        rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        scale = 1.0f;
    }
    else if (linkedTransform)
    {
        if ((linkedActor && !linkedActor->isVisible()) || !linkedTransform->isVisible())
        {
            // A hidden link stops the births at once, but the emitter is disabled only when none
            // of its sets has an active particle, so those already out can finish. The parent is
            // left on.
            finishEmit();
            bool anyAlive = false;
            forEachSet([&](eParticleSet* s) { anyAlive |= s->getActiveCount() > 0; });
            if (!anyAlive)
                disableForGood(false);
        }
        const eSRP& w = linkedTransform->worldSRP;
        // The offset goes through both the current and the previous placement, so a turn of the
        // linked transform counts as movement of the emitter, not only a shift.
        position = w * linkedOffset;
        previousPosition = linkedTransform->prevWorldSRP * linkedOffset;
        rotation = w.rotation;
        scale = w.scale;
    }
    else if (transform)
        takePose(transform);

    updated = true;
    // Must precede the births, because the sets read the step's values from these params.
    fillParams(timeStep, opacity);
    eGlobalParams& params = globalCtrl.params;
    forEachSet([&](eParticleSet* s) { s->addParticles(params); });
    ++updateCounter;
}

// Steps a one-shot and then carries out a pause or an end. A one-shot that reaches its duration
// here is disabled in the same call, after its sets have had that last step.
void eParticleEmiter::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eGroup::update(clock, dt, time, parentWorld, parentMoved);
    if (!globalCtrl.loop && !paused)
        calculateUpdate(time, getParentTransform(), 1.0f);
    if (globalCtrl.params.finished || paused)
    {
        setEnable(false);
        if (canBlockParent())
            getParent()->setEnable(false);
    }
}

void eParticleEmiter::innerDraw(eDrawContext* dc)
{
    eScene* scene = eScene::current();
    // Without a scene the time stays 0, so a looping emitter makes its first step of 0.5 and then
    // creeps on by the minimum of 0.001 per draw.
    const float time = scene ? scene->getAnimate()->getOuterTime() : 0.0f;
    drawContent(dc, time, dc->currentTransform, dc->opacity);
}

// The opacity reaches only looping emitters, which step here; a one-shot has already stepped in
// update with an opacity of 1.
void eParticleEmiter::drawContent(eDrawContext* dc, float time, eTransform* transform, float opacity)
{
    if (globalCtrl.loop)
        calculateUpdate(time, transform, opacity);
    if (paused)
        return;
    // These particles were born at world positions and need no extra matrix.
    if (!local)
    {
        eGroup::innerDraw(dc);
        return;
    }
    eMatrix4 world;
    if (linkedTransform)
    {
        world = linkedTransform->worldSRP.toMatrix4();
        // Rotates and scales the offset before adding it to the translation, so it stays fixed in
        // the linked transform's frame. With scale 2 and no rotation, an offset of (1, 0, 0) moves
        // the origin by 2 along x.
        const ePoint3 offset = linkedTransform->worldSRP.rotation * (linkedOffset * linkedTransform->worldSRP.scale);
        world.m[12] += offset.x;
        world.m[13] += offset.y;
        world.m[14] += offset.z;
    }
    else if (transform)
        world = transform->worldSRP.toMatrix4();
    else
        world = eSRP(eCtorIDENTITY).toMatrix4();
    // The shared pointer is aimed at a matrix on this stack frame, so it must be put back before
    // returning. Restoring the earlier value rather than null keeps an enclosing draw's matrix in
    // force.
    const eMatrix4* previous = eParticleGeometry::_currentWorldMatrix;
    eParticleGeometry::_currentWorldMatrix = &world;
    eGroup::innerDraw(dc);
    eParticleGeometry::_currentWorldMatrix = previous;
}

// Returns to the default pause state, so an emitter paused by default, as loaded one-shots are,
// stays silent after this; restartThenPlay unpauses it afterwards.
void eParticleEmiter::restart(eAnimate* clock)
{
    globalCtrl.restart();
    setPaused(pausedByDefault);
    lastTime = -1.0f;
    timeStep = 0.5f;
    snapPosition = true;
    eGroup::restart(clock);
    // Comes after the group's restart, so that any enabling done there does not outlast it.
    if (paused)
        disableForGood(true);
}

namespace
{

// The world placement of t computed now from its local one and its parent's.
void refreshWorld(eTransform* t, bool ownOnly)
{
    // Only t itself is recomputed; its parent's stored world placement is taken as it stands. The
    // previous placement is set equal to the new one, so the first step sees no movement from the
    // old place.
    eTransform* up = t->getParentTransform();
    eSRP w = t->localSRP;
    if (!ownOnly && up)
        eSRP::concat(w, up->worldSRP, t->localSRP);
    t->worldSRP = w;
    t->prevWorldSRP = w;
}

} // namespace

void eParticleEmiter::restartThenPlay()
{
    snapPosition = true;
    if (eTransform* p = getParentTransform())
        refreshWorld(p, false);
    // A linked emitter appears where the link is, not where its node hangs, so its bound is made
    // large enough to contain any such place.
    if (linkedTransform)
        setSphBound(eSphere(ePoint3(0.0f), 1.0e9f));
    restart(nullptr);
    // Must follow restart, which may have paused the emitter and cleared its enable flags.
    setPaused(false);
    if (soundEmiter && sample)
        soundEmiter->play(sample, static_cast<eSoundCallback*>(nullptr));
}

void eParticleEmiter::startEmit()
{
    if (eTransform* p = getParentTransform())
    {
        // A pivot that does not inherit its parent's placement has its local placement as its
        // world one.
        const bool ownOnly = p->instanceOf(&ePivot::_TypeInfo) &&
                             (p->flags & ePivot::SRP_INHERITANCE) == 0;
        refreshWorld(p, ownOnly);
    }
    eGlobalParams& params = globalCtrl.params;
    forEachSet([&](eParticleSet* s) { s->startEmit(params); });
}

// Arms the snap again, so the next pose given to setNextSRP does not count as a move from where
// emission ended.
void eParticleEmiter::finishEmit()
{
    forEachSet([](eParticleSet* s) { s->finishEmit(); });
    snapPosition = true;
}

// For owners that place the emitter by hand, once per step. The first call after a snap gives no
// movement: p = 5 sets both positions to 5, and a following p = 7 leaves previous 5 and current 7.
void eParticleEmiter::setNextSRP(float s, const eQuat& r, const ePoint3& p)
{
    if (snapPosition)
    {
        position = p;
        snapPosition = false;
    }
    previousPosition = position;
    position = p;
    rotation = r;
    scale = s;
}

void eParticleEmiter::begin()
{
    eGroup::begin();
    if (!soundName.isEmpty())
        sample = createSmpl(eString("_sound/") + soundName, false, false);
}

// Ages the set's particles and then adds new ones, step by step, from a fixed pose. A duration of
// 100 gives 100 steps, thus 200 frames; one of 300 is cut to 225 steps, 450 frames. The shared
// clock is restarted and stays at the age reached. An emitter with neither a parent transform nor
// the local flag has no pose to use and is left alone.
void eParticleEmiter::fakeUpdate(eParticleSet* set)
{
    eTransform* parentTransform = getParentTransform();
    if (pausedByDefault || (!parentTransform && !local))
        return;
    globalCtrl.restart();
    if (local)
    {
        position = ePoint3(0.0f);
        previousPosition = ePoint3(0.0f);
        rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        scale = 1.0f;
    }
    else
        takePose(parentTransform);
    const int n = globalCtrl.duration < 225.0f ? eFloatToInt(globalCtrl.duration) : 225;
    for (int i = 0; i < n; ++i)
    {
        fillParams(2.0f, 1.0f);
        set->liveParticle(globalCtrl.params);
        set->addParticles(globalCtrl.params);
    }
}

// A null transform ends the link. The pointers are not counted, so the link must be ended before
// its targets are destroyed.
void eParticleEmiter::setExtraLinkedXfromAndActor(eTransform* transform, Actor* actor, ePoint3 offset)
{
    linkedTransform = transform;
    linkedActor = actor;
    linkedOffset = offset;
}

// Turns the distance from the observer, or from the origin without one, into 0 to 1. The factor
// stretches both limits: with start 1000, end 3000 and factor 1 a distance of 2000 gives 0.5, and
// with factor 2 it gives 0.
void eParticleEmiter::calculateDegradation(const ePoint3& at, float factor)
{
    ePoint3 eye(0.0f);
    if (eApplication::_Current)
        if (eObserver* o = eApplication::_Current->getObserver())
            eye = o->localSRP.position;
    const float d = (at - eye).length();
    const float f = std::fabs(factor);
    if (d < degradationStart * f)
        degradation = 0.0f;
    else if (d > degradationEnd * f)
        degradation = 1.0f;
    else
        degradation = (d - degradationStart * f) / (f * (degradationEnd - degradationStart));
    degradationLevel = 0;
}

void eParticleEmiter::setBoxBound(const eBox3& box)
{
    // A box whose x limits are reversed counts as empty and gives radius -1. Otherwise the sphere
    // passes through the corners: (0, 0, 0) to (2, 4, 4) gives centre (1, 2, 2) and radius 3.
    if (box.min.x <= box.max.x)
    {
        const ePoint3 c = (box.min + box.max) * 0.5f;
        setSphBound(eSphere(c, (box.max - c).length()));
    }
    else
        setSphBound(eSphere(ePoint3(0.0f), -1.0f));
}

// Logs an error and returns an empty reference when the asset is absent or of another type, so
// callers must test the result. The restart leaves a one-shot paused.
eRef<eParticleEmiter> eParticleEmiter::load(eString name, const eTypeInfo*)
{
    eRef<eRefCounter> o = theFactory.clone(name, &loadArchive);
    if (!o || !o->instanceOf(&eParticleEmiter::_TypeInfo))
    {
        cerrorf("%s is not a ParticleAsset (got %s'),", name.c_str(), o ? o->getType()->name : "nothing");
        return eRef<eParticleEmiter>();
    }
    eParticleEmiter* e = static_cast<eParticleEmiter*>(o.get());
    e->assetName = name;
    e->restart(nullptr);
    reloadTextures_process(e);
    return eRef<eParticleEmiter>(e);
}

// Reads or writes by the archive's direction. Each field added later is guarded by a version, and
// its loading branch supplies the default for older archives.
void eParticleEmiter::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    const int v = ar.getVersion();
    ar << lastTime << timeStep << spreadX << spreadY;
    ar << position.x << position.y << position.z;
    globalCtrl.serialize(ar);
    ar << rotation.x << rotation.y << rotation.z << rotation.w;
    if (v >= 71)
        ar << paused;
    else if (ar.isLoading())
        paused = false;
    ar << pausedByDefault;
    // The stored pause state is overridden: a loaded emitter begins in its default one.
    if (ar.isLoading())
        paused = pausedByDefault;
    ar << degradationLevel << degradationStart << degradationEnd << updateCounter;
    if (!globalCtrl.loop)
    {
        // A one-shot waits to be played.
        pausedByDefault = true;
        setPaused(true);
    }
    if (v >= 105)
    {
        ar << keepSound << soundName << soundEmiter;
        if (!keepSound && !soundEmiter)
            for (int i = 0; i < children.count; ++i)
                if (children[i] && children[i]->instanceOf(&eSndEmiter::_TypeInfo))
                {
                    // Detaching changes the child array under the loop, so the loop must end here.
                    children[i]->detach();
                    break;
                }
    }
    else if (ar.isLoading())
    {
        soundName = "";
        keepSound = false;
        soundEmiter = nullptr;
    }
    if (v >= 148)
        ar << local << localFlag2;
    else if (ar.isLoading())
        local = localFlag2 = false;
    if (local && theGlobalSettings.isPS2OrSim())
    {
        logStream() << ered << " Particle is in local ! Not supported by PS2. Converted to nonlocal" << eendl;
        local = false;
    }
    if (v >= 164)
        ar << spreadXStartAngle << spreadYStartAngle;
    else if (ar.isLoading())
        spreadXStartAngle = spreadYStartAngle = 0.0f;
}

// ---------------------------------------------------------------------------
// Messages

int eParticleEmiter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* em = static_cast<eEnumMsg*>(msg);
            for (const char* m : {"play", "restartThenPlay", "finishEmit", "startEmit", "kill", "stopEmit"})
                em->enumMsg(m, nullptr);
            em->enumMsg("setMasterBlend", &eFloat::_TypeInfo);
        }
        return eGroup::handler(self, msg);
    }
    // Without an object there is nothing to act on, so only the group's handler sees the message.
    if (!self)
        return eGroup::handler(self, msg);
    eParticleEmiter* e = static_cast<eParticleEmiter*>(self);
    // Resumes at the current age. It does not clear finished, so a spent one-shot would be
    // disabled again at its next update; replaying one takes "restartThenPlay".
    if (msg->equals("play"))
        e->setPaused(false);
    else if (msg->equals("restartThenPlay"))
        e->restartThenPlay();
    else if (msg->equals("finishEmit"))
        e->finishEmit();
    else if (msg->equals("startEmit"))
    {
        e->setPaused(false);
        e->startEmit();
    }
    else if (msg->equals("kill"))
        e->restart(nullptr);
    else if (msg->equals("stopEmit"))
    {
        // Unlike "kill", which ends in the default pause state, this pauses whatever the default
        // is.
        e->restart(nullptr);
        e->setPaused(true);
    }
    else if (msg->equals("setMasterBlend"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        e->globalCtrl.params.masterBlend = std::clamp(v, 0.0f, 1.0f);
    }
    else
        return eGroup::handler(self, msg);
    return 1;
}
