/*
 * Keeps the shared list of flock records and the script-facing state of one animal. begin adds a
 * record for the actor, end removes it, and the methods between find it again through getBoid, so
 * restart and the gait commands are valid only from begin to end. The commands write a request or
 * a state into the record and move nothing; the update here is empty.
 */
#include "game/riding/BoidsBase.h"

#include "engine/app/MiscINI.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eBoidsBase, Gadget, 0x7132D88, TYPE_CLASS, eBoidsBase::handler, nullptr, 0)

eArray<eBoidInfo> eBoidsBase::_Boids;
eBox2 eBoidsBase::_LevelBounds(ePoint2(-5000.0f, -5000.0f), ePoint2(5000.0f, 5000.0f));

eBoidsBase::eBoidsBase()
    : predator(false), mateDistance(0.0f), minPredatorEscapeDistance(0.0f), predatorFactor(0.0f), randomFactor(0.0f),
      velocityRun(0.0f), velocityWalk(0.0f), separation(0.0f), cohesion(0.0f), alignment(0.0f), boundInfluence(0.0f),
      dirInterpolationFactor(0.0f), rotationInterpolationFactor(0.0f), velocityInterpolationFactorAfraid(0.0f),
      velocityInterpolationFactorEasy(0.0f), timeAccumulator(0.0f), prevPos(0.0f)
{
}

int eBoidsBase::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The defaults stand in these declarations; the constructor sets the tuning fields to zero
        // and predator to false.
        e->enumAutoBProp3("predator", E_OFFSETOF(eBoidsBase, predator), false);
        e->enumAutoFProp3("minPredatorEscapeDistance", E_OFFSETOF(eBoidsBase, minPredatorEscapeDistance), 1000.0f);
        e->enumAutoFProp3("velocityRun", E_OFFSETOF(eBoidsBase, velocityRun), 20.0f);
        e->enumAutoFProp3("velocityWalk", E_OFFSETOF(eBoidsBase, velocityWalk), 5.0f);
        e->enumAutoFProp3("separation", E_OFFSETOF(eBoidsBase, separation), 350.0f);
        e->enumAutoFProp3("cohesion", E_OFFSETOF(eBoidsBase, cohesion), 0.9f);
        e->enumAutoFProp3("alignment", E_OFFSETOF(eBoidsBase, alignment), 0.3f);
        e->enumAutoFProp3("predatorFactor", E_OFFSETOF(eBoidsBase, predatorFactor), 0.5f);
        e->enumAutoFProp3("boundInfluence", E_OFFSETOF(eBoidsBase, boundInfluence), 1024.0f);
        e->enumAutoFProp3("dirInterpolationFactor", E_OFFSETOF(eBoidsBase, dirInterpolationFactor), 0.1f);
        e->enumAutoFProp3("rotationInterpolationFactor", E_OFFSETOF(eBoidsBase, rotationInterpolationFactor), 0.001f);
        e->enumAutoFProp3("velocityInterpolationFactorEasy", E_OFFSETOF(eBoidsBase, velocityInterpolationFactorEasy),
                          0.1f);
        e->enumAutoFProp3("velocityInterpolationFactorAfraid",
                          E_OFFSETOF(eBoidsBase, velocityInterpolationFactorAfraid), 0.1f);
        e->enumAutoFProp3("randomFactor", E_OFFSETOF(eBoidsBase, randomFactor), 0.1f);
        e->enumAutoFProp3("mateDistance", E_OFFSETOF(eBoidsBase, mateDistance), 400.0f);
        enumMethod<&eBoidsBase::run>(e, "run", t);
        enumMethod<&eBoidsBase::walk>(e, "walk", t);
        enumMethod<&eBoidsBase::standby>(e, "standby", t);
        enumMethod<&eBoidsBase::pause>(e, "pause", t);
        e->enumEvent("beginStand", nullptr);
        e->enumEvent("beginWalk", nullptr);
        e->enumEvent("beginRun", nullptr);
        // The bounds are static, so enumerating this class refreshes them for all flocks at once.
        // The fallback strings give the same square as the initial value, 5000 units to each side
        // of the origin.
        _LevelBounds.min = theMiscINI.getPropPoint2(eString("mapMin"), "[-5000, -5000]");
        _LevelBounds.max = theMiscINI.getPropPoint2(eString("mapMax"), "[ 5000,  5000]");
    }
    return Gadget::handler(self, msg);
}

void eBoidsBase::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eBoidInfo b;
    b.actor = a;
    // Copied once: changing the gadget's predator field after begin does not reach the record the
    // other animals look at.
    b.predator = predator;
    // Taken before the add, so the first animal gets 0. It is not a position to look records up
    // by, since end moves records without rewriting it.
    b.index = _Boids.length();
    b.classId = getType()->UID;
    _Boids.add(b);
}

void eBoidsBase::end(Actor* a, State* s)
{
    for (int i = 0; i < _Boids.length(); ++i)
        if (_Boids[i].actor.get() == a)
        {
            // The last record fills the gap, so removal shifts nothing else but changes the order:
            // taking A from A, B, C leaves C, B. Code that walks the list must not remove records
            // on the way.
            const int last = _Boids.length() - 1;
            if (i != last)
                std::swap(_Boids[i], _Boids[last]);
            _Boids.pop();
            if (_Boids.isEmpty())
                _Boids.empty();
            break;
        }
    Gadget::end(a, s);
}

// Searches the list by actor on each call. The reference points into the array, so do not keep it
// across a begin or end, which may move the records.
eBoidInfo& eBoidsBase::getBoid()
{
    for (eBoidInfo& b : _Boids)
        if (b.actor.get() == actor)
            return b;
    errorfAt("BoidsBase", __LINE__, "getBoid() error!");
}

void eBoidsBase::restart()
{
    timeAccumulator = 0.0f;
    eBoidInfo& b = getBoid();
    b.speed = 0.0f;
    b.dir = ePoint3(0.0f);
    b.completed = false;
    b.paused = false;
    b.state = eBoidInfo::STAND;
    b.command = eBoidInfo::NONE;
    // Starting from the present world position keeps the first step from seeing a jump from
    // wherever the animal stood before the restart.
    prevPos = actor->worldSRP.position;
}

void eBoidsBase::update(eAnimate*) {}

void eBoidsBase::run()
{
    // Only the latest request counts: run followed by walk before the flock acts on it leaves just
    // WALK. The state and the paused flag stay as they are.
    getBoid().command = eBoidInfo::RUN;
}

void eBoidsBase::walk()
{
    getBoid().command = eBoidInfo::WALK;
}

void eBoidsBase::standby()
{
    getBoid().command = eBoidInfo::STAND;
}

void eBoidsBase::pause()
{
    eBoidInfo& b = getBoid();
    // Unlike standby, this drops any pending request and sets the gait directly, so no command is
    // left for the flock to carry out. Speed and direction in the record are not touched.
    b.command = eBoidInfo::NONE;
    b.state = eBoidInfo::STAND;
    b.paused = true;
}
