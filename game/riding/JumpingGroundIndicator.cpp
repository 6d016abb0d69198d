/*
 * Moves a train of arrow clones along points sampled from the course spline. begin builds the
 * arrows and samples the path once; samplePath fills samples and bounds, which advance reads to
 * pick the stretch before the next obstacle. update passes the clock and the horse's next obstacle
 * to advance, which shifts head, wraps it after a pause and sets each arrow's placement and
 * opacity. start must be called after restart before the train shows, since restart leaves running
 * off.
 */
#include "game/riding/JumpingGroundIndicator.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Property.h"
#include "engine/core/Msg.h"
#include "engine/core/System.h"
#include "game/riding/SplineSearch.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eJumpingGroundIndicator, eInstanceContainer, 0x66442CC, TYPE_CLASS, eJumpingGroundIndicator::handler,
            nullptr, 0)

eJumpingGroundIndicator::eJumpingGroundIndicator()
    : horse(nullptr), meshName("Jumping_Ground_Indicator_Arrow"), numIndicators(30), dist(100.0f), head(0.0f), lo(0),
      hi(0), speed(0.5f), lastObstacle(-1), numInactivesEasy(70), numInactivesHard(700), offsetZ(10.0f),
      running(false)
{
}

eJumpingGroundIndicator::~eJumpingGroundIndicator() = default;

int eJumpingGroundIndicator::handler(eObject* self, eMsg* msg)
{
    eJumpingGroundIndicator* g = static_cast<eJumpingGroundIndicator*>(self);
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The defaults given here repeat those of the constructor, so a change to one has to be
        // made in both.
        e->enumAutoSProp3("meshName", E_OFFSETOF(eJumpingGroundIndicator, meshName), "Jumping_Ground_Indicator_Arrow");
        e->enumAutoIProp3("numIndicators", E_OFFSETOF(eJumpingGroundIndicator, numIndicators), 30);
        e->enumAutoFProp3("dist", E_OFFSETOF(eJumpingGroundIndicator, dist), 100.0f);
        e->enumAutoFProp3("speed", E_OFFSETOF(eJumpingGroundIndicator, speed), 0.5f);
        e->enumAutoIProp3("numInactivesEasy", E_OFFSETOF(eJumpingGroundIndicator, numInactivesEasy), 70);
        e->enumAutoIProp3("numInactivesHard", E_OFFSETOF(eJumpingGroundIndicator, numInactivesHard), 700);
        e->enumAutoFProp3("offsetZ", E_OFFSETOF(eJumpingGroundIndicator, offsetZ), 10.0f);
        enumMethod<&eJumpingGroundIndicator::start>(e, "start", t);
        enumMethod<&eJumpingGroundIndicator::stop>(e, "stop", t);
    }
    else if (msg->equals("traverse"))
    {
        // The arrows hang outside the actor: scene-wide actions reach them
        // through the gadget.
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        if (action)
            for (int i = 0; i < g->indicators.length(); ++i)
                g->indicators[i]->traverse(*action);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eJumpingGroundIndicator::begin(Actor* a, State* s)
{
    eInstanceContainer::begin(a, s);
    horse = static_cast<eOde_horse*>(findGadget(s, &eOde_horse::_TypeInfo));
    if (!horse)
        error("Needs eOde_horse...");
    // The state may be entered again: the arrows and the path are made once.
    if (root)
        return;
    buildArrows();
    eBezierSplineNode* course = horse->spline;
    if (!course)
        return;
    const eArray<eObstacleInfo>& obstacles = eOde_horse::_obstacleInfos;
    // samplePath takes plain spline parameters, so it does not depend on the obstacle records. An
    // obstacle added after this point has no entry in bounds, and advance hides the train for it.
    eArray<float> stops;
    stops.grow(obstacles.length());
    for (int i = 0; i < obstacles.length(); ++i)
        stops.add(obstacles[i].splineTime);
    samplePath(course, stops.items, stops.length());
}

void eJumpingGroundIndicator::buildArrows()
{
    eRef<eTransform> prototype = new eTransform();
    eRef<eRefCounter> mesh = theFactory.clone(meshName, &loadFxObjectProxy);
    if (mesh && mesh->instanceOf(&eNode::_TypeInfo))
        prototype->attachChild(static_cast<eNode*>(mesh.get()), -1);
    else
        warn("%s: no effect object to show; the arrows stay empty.", meshName.c_str());

    // Measured after the prototype is made, so the reported memory covers the group and its clones
    // only.
    const int before = eSystem::getUsedMemory();
    root = new eGroup();
    root->setName(eString("root of eJumpingGroundIndicator"));
    for (int i = 0; i < numIndicators; ++i)
    {
        eCloner cloner(eCloner::CLONE_DEFAULT);
        eRef<eTransform> arrow(static_cast<eTransform*>(cloner.cloneObject(prototype.get())));
        char name[64];
        std::snprintf(name, sizeof name, "eJumpingGroundIndicator.xform[%i]", i);
        arrow->setName(eString(name));
        root->attachChild(arrow.get(), -1);
        // indicators and held list the same arrows in the same order: the first for quick access,
        // the second to own them.
        indicators.add(arrow.get());
        held.add(arrow);
    }
    compileScene(root.get());
    setUsedMemory(eSystem::getUsedMemory() - before);

    eScene* scene = eScene::current();
    if (!scene)
        return;
    eNode* env = scene->getChild(eString("global_env"));
    // Without a usable "global_env" group the arrows hang directly under the scene.
    eGroup* home = env && env->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(env) : scene;
    home->attachChild(root.get(), -1);
}

void eJumpingGroundIndicator::samplePath(eBezierSplineNode* spline, const float* stops, int numStops)
{
    samples.empty();
    bounds.empty();
    if (!spline)
        return;
    // Samples no distance apart would crowd the path with as many as the
    // search has steps.
    const bool spaced = dist > 0.0f;
    if (!spaced)
        warn("dist is %g: the path needs a positive spacing; no arrows show.", double(dist));
    // t is carried over from one stretch to the next. A step that would cross an obstacle is
    // dropped and tried again in the following stretch, so the spacing stays even across
    // obstacles.
    float t = 0.0f;
    for (int k = 0; k <= numStops; ++k)
    {
        const float end = k < numStops ? stops[k] : 1.0f;
        while (spaced)
        {
            float next = t;
            cyclicSplinePlaneDistIntegrate(next, spline, dist, 0.001f, false, 0);
            // A search that does not move on would append the same sample
            // for ever.
            if (next >= end || !(next > t))
                break;
            t = next;
            const ePoint3 d = spline->getWSDeriv(t).normalize();
            const ePoint3 s = cross(-d, ePoint3(0.0f, 0.0f, 1.0f)).normalize();
            // The arrow's own -y axis points along the course. For d = (0, -1, 0) s is (1, 0, 0)
            // and the third axis (0, 0, 1), which is no rotation at all.
            const ePoint3 axes[3] = {s, -d, cross(s, -d)};
            eQuat q;
            eQuat_eCoords(q, axes);
            samples.add(eSRP(q, spline->getWSPoint(t) + ePoint3(0.0f, 0.0f, offsetZ), 1.0f));
        }
        // With 12 samples before the first obstacle, 20 more before the second and 5 up to the
        // end, bounds becomes 12, 32, 37, and the line after the loop adds another 37.
        bounds.add(samples.length());
    }
    bounds.add(samples.length());
}

void eJumpingGroundIndicator::restart()
{
    eInstanceContainer::restart();
    head = -float(numIndicators);
    lo = 0;
    hi = bounds.isEmpty() ? 0 : bounds[0];
    // No obstacle has index -1, so the next advance of a running train sets head, lo and hi anew.
    lastObstacle = -1;
    eAnimate still;
    still.setDelta(0.0f);
    update(&still);
    // Cleared after the update, so a train that was running is still placed once with no time
    // passed; later updates hide it until start is called.
    running = false;
}

void eJumpingGroundIndicator::update(eAnimate* clock)
{
    const float dt = clock ? clock->getDelta() : 0.0f;
    const int k = horse ? horse->nextObstacle : 0;
    advance(dt, k, eOde_horse::_obstacleInfos.length());
}

void eJumpingGroundIndicator::hideArrows()
{
    for (int i = 0; i < indicators.length(); ++i)
        indicators[i]->setAlpha(0.0f);
}

float eJumpingGroundIndicator::arrowAlpha(int i, int n, float head)
{
    // The fraction of head shifts the fade between whole samples, so opacity glides instead of
    // stepping. With n = 30 and a whole head the fade-in spans 18 arrows: arrow 9 gets 0.5, arrows
    // 18 to 27 get 1, and arrow 29 gets about 0.33.
    const float x = float(i) - std::fmod(head, 1.0f);
    // A train of one arrow would give a fade-in of zero length.
    const float f = float(std::max(eFloatToInt(3.0f * float(n) / 5.0f), 1));
    if (x < f)
        return x / f;
    if (x > float(n - 3))
        return 1.0f - (x - float(n - 3)) / 3.0f;
    return 1.0f;
}

void eJumpingGroundIndicator::advance(float dt, int k, int numObstacles)
{
    // bounds holds one count per obstacle sampled at begin and two more: an
    // obstacle the path does not know has no stretch to show.
    if (bounds.isEmpty() || !running || k < 0 || k >= numObstacles || k >= bounds.length() - 2 ||
        samples.isEmpty())
    {
        hideArrows();
        return;
    }
    // head counts in samples and marks where arrow 0, the tail, stands; arrow i stands i samples
    // further on.
    head += speed * dt;
    const int start = k == 0 ? 0 : bounds[k - 1];
    const int end = bounds[k] + 10;
    if (k != lastObstacle)
    {
        lastObstacle = k;
        // For the first obstacle the whole train waits just before the path. Later ones start with
        // ten arrows already showing: with bounds 12, 32, 37, 37 and 30 arrows, k = 1 gives a head
        // of -8, and arrows 20 to 29 stand on samples 12 to 21.
        head = float(start - numIndicators + (k != 0 ? 10 : 0));
        lo = start;
        hi = end;
    }
    const int last = samples.length() - 1;
    // The ten extra samples can reach past the end of the path: in the same example hi is 42 and
    // drops to 36, the last valid index.
    lo = std::min(lo, last);
    hi = std::min(hi, last);
    const int pause = theGlobalSettings.getDifficultyLevel() == 0 ? numInactivesEasy : numInactivesHard;
    // The overshoot is kept, so the motion stays even. With lo 12, hi 36 and a pause of 70, a head
    // of 36.5 becomes -57.5, and nothing shows until the front arrow reaches lo again.
    if (head >= float(hi))
        head = float(lo) + (head - float(hi)) - float(pause);

    const int n = indicators.length();
    const int base = eFloatToInt(head);
    for (int i = 0; i < n; ++i)
    {
        int s = base + i;
        // Arrows beyond hi wrap by the same rule as head, so none of them jumps when head itself
        // wraps later.
        if (s > hi)
            s = lo + (s - hi) - pause;
        // A pause shorter than the train wraps an arrow past the range
        // again: it has no sample to stand on.
        if (s < lo || s > hi)
        {
            indicators[i]->setAlpha(0.0f);
            continue;
        }
        eTransform* arrow = indicators[i];
        // Samples are in world space. Writing them to localSRP too relies on the groups above the
        // arrows adding no placement of their own.
        arrow->localSRP = samples[s];
        arrow->worldSRP = samples[s];
        arrow->setAlpha(arrowAlpha(i, numIndicators, head));
    }
}
