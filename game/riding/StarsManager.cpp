/*
 * Builds a row of star actors in begin and lays it out on demand. restart switches the row off and
 * gathers one status per star, activate places the stars and opens the first or all of them, and
 * update tests the hero's distance and hands a star in reach to takeStar. stars[i] and statuses[i]
 * describe the same star; activate and update do nothing while the two lengths differ, so restart
 * has to run before activate. The status counts its fade time and the manager turns that into
 * alpha.
 */
#include "game/riding/StarsManager.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Property.h"
#include "engine/core/Msg.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eStarsManager, Gadget, 0x4940024, TYPE_CLASS, eStarsManager::handler, nullptr, 0)
E_TYPE_IMPL(eStarsManagerStatus, Gadget, 0x4940025, TYPE_CLASS, eStarsManagerStatus::handler, nullptr, 0)

int eStarsManager::_starsGroupCounter = 0;

namespace
{
// Null when the running application is not the game, or has no hero; update then leaves the row
// alone for that frame.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// eStarsManagerStatus

eStarsManagerStatus::eStarsManagerStatus()
    : scale(1.0f), wasEaten(false), firstStar(false), canBeEaten(false), fading(false), fadeTime(0.0f),
      speedDiff(0.0f), correctSpeed(false)
{
}

eStarsManagerStatus::~eStarsManagerStatus() = default;

// Answers the "enum" message by listing the property, calls and events that scripts may use, then
// passes the message on so that Gadget can add its own.
int eStarsManagerStatus::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumAutoFProp3("scale", E_OFFSETOF(eStarsManagerStatus, scale), 1.0f);
        enumMethod<&eStarsManagerStatus::isEatable>(e, "canBeEaten", t);
        enumMethod<&eStarsManagerStatus::setCorrectSpeed>(e, "setCorrectSpeed", t);
        enumMethod<&eStarsManagerStatus::isFirstStar>(e, "isFirstStar", t);
        enumMethod<&eStarsManagerStatus::setFirstStar>(e, "setFirstStar", t);
        enumMethod<&eStarsManagerStatus::setSpeedDiff>(e, "setSpeedDiff", t);
        e->enumEvent("wasEatenWithCorrectSpeed", nullptr);
        e->enumEvent("wasEatenWithIncorrectSpeed", nullptr);
        e->enumEvent("forceMeFirst", nullptr);
    }
    return Gadget::handler(self, msg);
}

// Time runs just while a fade is on. The manager starts the fade in takeStar and ends it in its
// own update once alpha has reached 1.
void eStarsManagerStatus::update(eAnimate* clock)
{
    if (fading)
        fadeTime += clock ? clock->getDelta() : 0.0f;
}

void eStarsManagerStatus::restart()
{
    // wasEaten, firstStar and speedDiff outlive a restart: the star's
    // script may read them when the row is laid out again.
    canBeEaten = false;
    fading = false;
    fadeTime = 0.0f;
    correctSpeed = false;
}

// The flag is set before the event goes out, so a script that reacts to the event finds the star
// already marked as eaten.
void eStarsManagerStatus::eaten(bool correct)
{
    wasEaten = true;
    if (actor)
        sendv(actor, correct ? "wasEatenWithCorrectSpeed" : "wasEatenWithIncorrectSpeed");
}

void eStarsManagerStatus::forceMeFirst()
{
    if (actor)
        sendv(actor, "forceMeFirst");
}

// ---------------------------------------------------------------------------
// eStarsManager

eStarsManager::eStarsManager()
    : splineName("+training1"), actorName("undefined"), numStars(10), maxStarsVisible(10), blendTime(30.0f),
      constrainOrder(true), spline(nullptr), collectDistance(100.0f), currentStar(0), nextToEat(0), numCorrect(0),
      numIncorrect(0), autoEat(true)
{
}

eStarsManager::~eStarsManager() = default;

int eStarsManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumEvent("allCollected", nullptr);
        e->enumEvent("perfect", nullptr);
        e->enumEvent("notPerfect", nullptr);
        e->enumEvent("faster", nullptr);
        e->enumEvent("slower", nullptr);
        e->enumAutoBProp3("autoEat", E_OFFSETOF(eStarsManager, autoEat), true);
        e->enumAutoSProp3("splineName", E_OFFSETOF(eStarsManager, splineName), "+training1");
        e->enumAutoSProp3("actorName", E_OFFSETOF(eStarsManager, actorName), "undefined");
        e->enumAutoIProp3("numStars", E_OFFSETOF(eStarsManager, numStars), 10);
        e->enumAutoIProp3("maxStarsVisible", E_OFFSETOF(eStarsManager, maxStarsVisible), 10);
        e->enumAutoFProp3("blendTime", E_OFFSETOF(eStarsManager, blendTime), 30.0f);
        e->enumAutoFProp3("collectDistance", E_OFFSETOF(eStarsManager, collectDistance), 100.0f);
        e->enumAutoBProp3("constrainOrder", E_OFFSETOF(eStarsManager, constrainOrder), true);
        enumMethod<&eStarsManager::activate>(e, "activate", t);
        enumMethod<&eStarsManager::deactivate>(e, "deactivate", t);
        enumMethod<&eStarsManager::eatStar>(e, "eatStar", t);
        enumMethod<&eStarsManager::getNumCorrectStars>(e, "getNumCorrectStars", t);
        enumMethod<&eStarsManager::getNumIncorrectStars>(e, "getNumIncorrectStars", t);
        enumMethod<&eStarsManager::sendMessageToAll>(e, "sendMessageToAll", t);
    }
    return Gadget::handler(self, msg);
}

void eStarsManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The row is spaced by length / numStars and faded by fadeTime /
    // blendTime: an empty row or an instant fade would divide by zero.
    // The row is laid with stars.length(), which stays the count of the
    // row when a restart sets the properties again.
    const int count = std::max(numStars, 1);
    if (numStars < 1)
        warn("numStars is %d: a row needs at least one star; 1 is used.", numStars);
    if (!(blendTime > 0.0f))
        warn("blendTime is %g: a fade needs a positive time; 1 frame is used.", double(blendTime));

    eScene* scene = eScene::current();
    eNode* found = scene ? findNodeByNameAndType(scene, splineName, &eBezierSplineNode::_TypeInfo) : nullptr;
    if (!found)
        error("Node |%s| not found on the scene ", splineName.c_str());
    spline = static_cast<eBezierSplineNode*>(found);

    char groupName[48];
    std::snprintf(groupName, sizeof groupName, "_starsGroupCounter_%d", _starsGroupCounter);
    // A group that already carries this number is used again instead of adding a second one of the
    // same name.
    eNode* existing = findNode(scene, eString(groupName));
    if (existing && existing->instanceOf(&eGroup::_TypeInfo))
        group = static_cast<eGroup*>(existing);
    else
    {
        group = new eGroup();
        group->setName(eString(groupName));
    }
    eNode* env = scene->getChild(eString("global_env"));
    // Without a "global_env" group the stars go directly under the scene.
    eGroup* home = env && env->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(env) : scene;
    if (group->getParent() != home)
    {
        if (group->getParent())
            group->detach();
        home->attachChild(group.get(), -1);
    }

    // The actor name serves as both folder and file: "star" gives
    // gpObjects\star\_scripts\star.def.
    const eString path = eString("gpObjects\\") + actorName + "\\_scripts\\" + actorName + ".def";
    stars.empty();
    stars.grow(count);
    for (int i = 0; i < count; ++i)
    {
        eRef<Actor> star = factoryActor(path.c_str());
        if (!star)
            error("%s: the star actor could not be made.", path.c_str());
        // The index and the spline name together tell the stars of different rows apart: the
        // fourth star of the default spline is "star_3_+training1".
        char name[64];
        std::snprintf(name, sizeof name, "star_%d_", i);
        star->setName(eString(name) + splineName);
        group->attachChild(star.get(), -1);
        // The stars join the scene after its own begin walk may have passed
        // this group: begin them here (a second begin does nothing).
        star->begin();
        stars.add(star);
    }
    eProxy::uploadProxies(group.get(), 0xFFFFFFFFu, false);
    // Moves on to a fresh number, so the next manager to begin gets a group of its own.
    ++_starsGroupCounter;
    // activate divides this length by the number of stars, so it has to be known before the row is
    // laid out.
    if (eSpline3D* c = spline->getSpline())
        c->calculateSplineLength();
}

void eStarsManager::end(Actor* a, State* s)
{
    // The star actors stay in the scene; only the references go.
    stars.empty();
    // These are bare pointers to gadgets of the star actors, so they are dropped together with the
    // references that hold those actors.
    statuses.empty();
    group = nullptr;
    spline = nullptr;
    Gadget::end(a, s);
}

bool eStarsManager::groupEnabled() const
{
    return group && group->isEnabled();
}

// Both flags are cleared: with the restart flag left on, the row could come back by itself at a
// restart instead of waiting for activate.
void eStarsManager::deactivate()
{
    if (group)
        group->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

void eStarsManager::restart()
{
    deactivate();
    // Rebuilt in the order of stars, which keeps one index valid for both arrays. A star without a
    // status gadget is an error, since the later code uses the status unasked.
    statuses.empty();
    for (int i = 0; i < stars.length(); ++i)
    {
        Actor* star = stars[i].get();
        Gadget* g = star->findGadget(&eStarsManagerStatus::_TypeInfo);
        if (!g)
            error("All actors connected to the starsManager should have eStarsManagerStatus !!!");
        statuses.add(static_cast<eStarsManagerStatus*>(g));
        star->setEnable(false);
    }
}

void eStarsManager::activate()
{
    const int n = stars.length();
    if (!group || !spline || n == 0 || statuses.length() != n)
        return;
    group->setEnable(true);
    eSpline3D* curve = spline->getSpline();
    // The first star stands one step along the curve, not at its start, and the last at its end: a
    // length of 1000 with 10 stars puts them at 100, 200 and so on to 1000.
    const float step = (curve ? curve->length : 0.0f) / float(n);
    float t = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        ePoint3 reached(0.0f);
        t = std::min(spline->integrate(t, step, reached, 0.1f, false), 1.0f);
        // The point of the parameter itself: the search leaves its own
        // point unset when it gives up at the end of the curve.
        const ePoint3 p = spline->getWSPoint(t);
        const ePoint3 d = spline->getWSDeriv(t);
        const float yaw = std::atan2(d.x, d.y);

        Actor* star = stars[i].get();
        eStarsManagerStatus* st = statuses[i];
        if (star->getParent())
            star->detach();
        group->attachChild(star, -1);
        star->setEnable(true);
        // Stars beyond the visible count start fully transparent. update refuses a star with alpha
        // 0, so these cannot be taken until takeStar has started their fade.
        star->setAlpha(i >= maxStarsVisible ? 0.0f : 1.0f);

        // The heading plus half a turn, counted in 65536 units to a full turn. Dropping one bit
        // then gives the half angle a quaternion needs: yaw 0 makes about 32768 units, h is about
        // 1.57, and the star is turned half way round z.
        const int units = eFloatToInt((yaw + 3.14159f) * 10430.378f);
        const float h = float((units >> 1) & 0x7FFF) * E_2PI / 65536.0f;
        const eSRP srp(eQuat(0.0f, 0.0f, std::sin(h), std::cos(h)), p, st->scale);
        // The same placement is stored three times: update measures the hero's distance from
        // worldSRP, so that one must be right at once, and the initial one has to agree with it.
        star->localSRP = srp;
        star->worldSRP = srp;
        star->setInitialSRP(srp);
        star->setVisible(true);
        sendv(star, "activated");

        // In a fixed order the whole row starts closed and activateStar(0) below opens the first
        // star; in free order the stars are open from the start.
        st->canBeEaten = !constrainOrder;
        st->firstStar = i == 0;
    }
    nextToEat = 0;
    numCorrect = 0;
    numIncorrect = 0;
    activateStar(0);
}

// Opens star i for taking and makes it the one update tests in a fixed order. An index outside the
// row is ignored.
void eStarsManager::activateStar(int i)
{
    if (i < 0 || i >= statuses.length())
        return;
    statuses[i]->canBeEaten = true;
    currentStar = i;
}

// Removes a star without touching the counters: it is closed, hidden and told "eat". takeStar uses
// it for the stars the hero has passed by.
void eStarsManager::eatStar(int i)
{
    // Scripts pass the index: one outside the row is refused.
    if (i < 0 || i >= statuses.length() || i >= stars.length())
    {
        warn("eatStar(%d): the row has %d stars.", i, statuses.length());
        return;
    }
    statuses[i]->canBeEaten = false;
    stars[i]->setVisible(false);
    sendv(stars[i].get(), "eat");
}

void eStarsManager::sendMessageToAll(eString message)
{
    for (int i = 0; i < stars.length(); ++i)
        sendv(stars[i].get(), message.c_str());
}

void eStarsManager::update(eAnimate*)
{
    const int n = statuses.length();
    // In a fixed order -1 marks a finished row; takeStar sets it after the last star.
    if ((currentStar == -1 && constrainOrder) || n == 0 || n != stars.length())
        return;
    Actor* hero = currentHero();
    if (!hero || !groupEnabled())
        return;

    const ePoint3 at = hero->worldSRP.position;
    // A fixed order narrows the loop to the current star; free order goes through the whole row.
    // The break below means at most one star is taken per frame.
    const int first = constrainOrder ? currentStar : 0;
    const int last = constrainOrder ? currentStar : n - 1;
    for (int i = std::max(first, 0); i <= last && i < n; ++i)
    {
        Actor* star = stars[i].get();
        if (statuses[i]->canBeEaten && star->isVisible() && star->getAlpha() != 0.0f &&
            (at - star->worldSRP.position).length() <= collectDistance)
        {
            takeStar(i);
            break;
        }
    }

    // The properties are set again at every restart: the refused fade time
    // is refused here too.
    const float blend = blendTime > 0.0f ? blendTime : 1.0f;
    for (int i = 0; i < n; ++i)
    {
        eStarsManagerStatus* st = statuses[i];
        if (!st->fading)
            continue;
        // With a blend time of 30, a fade time of 15 gives 0.5. The clamp makes a finished fade
        // exactly blend / blend = 1, so the equality test below is reliable.
        const float alpha = std::clamp(st->fadeTime, 0.0f, blend) / blend;
        stars[i]->setAlpha(alpha);
        if (alpha == 1.0f)
            st->fading = false;
    }
}

// Settles one star: it records the speed, moves the order on, raises the events and starts the
// fade of the next stars. The caller guarantees that i is inside the row.
void eStarsManager::takeStar(int i)
{
    const int n = statuses.length();
    eStarsManagerStatus* st = statuses[i];
    st->canBeEaten = false;
    int verdict = 0;
    if (st->correctSpeed)
    {
        st->eaten(true);
        ++numCorrect;
    }
    else
    {
        // Just the sign matters further down: -5 sends "faster", 5 sends "slower", and 0 sends
        // neither although the star counts as incorrect.
        verdict = eFloatToInt(st->speedDiff);
        st->eaten(false);
        ++numIncorrect;
    }
    stars[i]->setVisible(false);
    ++currentStar;
    if (constrainOrder)
    {
        if (currentStar >= n)
            currentStar = -1;
        else
            activateStar(currentStar);
    }

    int count;
    if (autoEat)
    {
        // Stars skipped on the way are taken silently: they count neither
        // way.
        for (int j = nextToEat; j < i; ++j)
            eatStar(j);
        // With nextToEat at 3 and star 5 taken, stars 3 and 4 are removed and nextToEat becomes 6.
        // The maximum keeps it from moving backwards.
        nextToEat = std::max(nextToEat, i + 1);
        // With autoEat the course is over once the last star is reached, even if some were
        // skipped; a skipped star is missing from numCorrect, so that run is "notPerfect".
        count = nextToEat;
    }
    else
    {
        while (nextToEat < n && statuses[nextToEat]->wasEaten)
            ++nextToEat;
        // Without autoEat a skipped star stays open, so the course ends by the number of stars
        // really taken.
        count = numCorrect + numIncorrect;
    }

    if (count >= n)
    {
        sendv(actor, numCorrect == n ? "perfect" : "notPerfect");
        sendv(actor, "allCollected");
    }
    else if (nextToEat < n)
        statuses[nextToEat]->forceMeFirst();

    if (verdict < 0)
        sendv(actor, "faster");
    else if (verdict > 0)
        sendv(actor, "slower");

    // The stars ahead that should now show: with 10 stars, nextToEat at 8 and 10 allowed, the
    // window is 2, stars 8 and 9. After the last star it is 0 and the loop does not run.
    const int window = std::min(n - nextToEat, maxStarsVisible);
    // Alpha 0 picks the stars still hidden; one that is shown or part way through its fade keeps
    // its state.
    for (int j = nextToEat; j < nextToEat + window; ++j)
        if (stars[j]->getAlpha() == 0.0f)
        {
            statuses[j]->fading = true;
            statuses[j]->fadeTime = 0.0f;
        }
}
