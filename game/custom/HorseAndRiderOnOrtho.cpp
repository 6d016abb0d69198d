/*
 * Builds two figures once in a scene the gadget owns and draws them through a proxy hung in the UI
 * group. begin replaces the proxy on each run but loads the figures only while there is no pivot.
 * activate sets the flag that both update and draw test: update advances the private pivot and
 * then puts the figures back on their spots, while draw first counts activationDelay down and
 * renders once it is below zero. restart clears the flag, so activate has to follow it before
 * anything shows.
 */
#include "game/custom/HorseAndRiderOnOrtho.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/DrawModel.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIManager.h"

#include <cmath>

namespace
{
// The staging's camera and the figures' places, edited and stored with the
// gadget.
const ePropDesc s_stageProps[] = {
    ePropDesc::field("_cameraPos", PT_FLOAT3, E_OFFSETOF(eHorseAndRiderOnOrtho, _cameraPos)),
    ePropDesc::field("_cameraTarget", PT_FLOAT3, E_OFFSETOF(eHorseAndRiderOnOrtho, _cameraTarget)),
    ePropDesc::field("_firstPos", PT_FLOAT3, E_OFFSETOF(eHorseAndRiderOnOrtho, _firstPos)),
    ePropDesc::field("_firstYaw", PT_FLOAT, E_OFFSETOF(eHorseAndRiderOnOrtho, _firstYaw)),
    ePropDesc::field("_secondPos", PT_FLOAT3, E_OFFSETOF(eHorseAndRiderOnOrtho, _secondPos)),
    ePropDesc::field("_secondYaw", PT_FLOAT, E_OFFSETOF(eHorseAndRiderOnOrtho, _secondYaw)),
    ePropDesc::field("_thirdPos", PT_FLOAT3, E_OFFSETOF(eHorseAndRiderOnOrtho, _thirdPos)),
    ePropDesc::field("_thirdYaw", PT_FLOAT, E_OFFSETOF(eHorseAndRiderOnOrtho, _thirdYaw)),
};
} // namespace

// The placement fields reach the type through s_stageProps here; the script paths and the hero
// switch are registered by the handler when it gets "enum".
E_TYPE_IMPL(eHorseAndRiderOnOrtho, Gadget, 0x077CCB98, TYPE_CLASS, &eHorseAndRiderOnOrtho::handler, s_stageProps,
            E_COUNTOF(s_stageProps))

const float eHorseAndRiderOnOrtho::kActivationDelay = 2.5f;

eRef<eRefCounter> eHorseAndRiderOnOrtho::loadFigureScript(const char* path)
{
    // The cache works with plain counted objects, so the actor is handed over as its base;
    // loadFigure checks the type again before it casts back.
    return eRef<eRefCounter>(Actor::load(path).get());
}

namespace
{

// Returns null when the script gives no object or one that is not an Actor. Otherwise the caller
// receives one reference of its own and must release it after storing the pointer.
Actor* loadFigure(const eString& script, const eString& name)
{
    eRef<eRefCounter> r = theFactory.clone(script, &eHorseAndRiderOnOrtho::loadFigureScript);
    if (!r || !r->instanceOf(&Actor::_TypeInfo))
        return nullptr;
    Actor* a = static_cast<Actor*>(r.get());
    a->setName(name);
    // Without this extra count the actor could go when r leaves scope, before the caller has
    // stored it.
    r->addRef(); // handed to the caller's counted reference below
    return a;
}

// Outer time of the current scene, or 0 when there is none. activate and draw must read the same
// clock, since the delay is the difference between their readings.
float sceneTime()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getOuterTime() : 0.0f;
}
} // namespace

eHorseAndRiderOnOrtho::eHorseAndRiderOnOrtho()
    : active(false), firstScript("characters\\horse\\_scripts\\horseEventsSelection.def"),
      secondScript("characters\\Girl_avatar\\_scripts\\girlEventsSelection.def"), useHeroAsThird(false),
      activationDelay(kActivationDelay), _cameraPos(0.0f, 439.0f, 56.0f), _cameraTarget(0.0f, 0.0f, 100.0f),
      _firstPos(-90.0f, -100.0f, -20.0f), _firstYaw(200.0f), _secondPos(-127.395f, 25.3421f, -20.0f),
      _secondYaw(200.0f), _thirdPos(-127.395f, 25.3421f, -20.0f), _thirdYaw(100.0f), lastDrawTime(0.0f),
      drawnFrames(0)
{
}

eHorseAndRiderOnOrtho::~eHorseAndRiderOnOrtho()
{
    eDrawProxy::discard(drawProxy);
}

// Answers "enum" by registering the method and properties, and "traverse" by passing the action on
// to the private environment. Other messages go to the base handler, as does "enum" once the
// registration is done.
int eHorseAndRiderOnOrtho::handler(eObject* self, eMsg* msg)
{
    typedef eHorseAndRiderOnOrtho H;
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&H::activate>(e, "activate", &_TypeInfo);
        e->enumAutoSProp3("firstScript", int(offsetof(H, firstScript)),
                          "characters\\horse\\_scripts\\horseEventsSelection.def");
        e->enumAutoSProp3("secondScript", int(offsetof(H, secondScript)),
                          "characters\\Girl_avatar\\_scripts\\girlEventsSelection.def");
        e->enumAutoBProp3("useHeroAsThird", int(offsetof(H, useHeroAsThird)), false);
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("traverse"))
    {
        // The environment hangs under the gadget's own pivot, not under the UI group, so the
        // traversal is forwarded to it here. A message without an action is still answered with 1.
        H* h = static_cast<H*>(self);
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        if (action && h->environment)
            h->environment->traverse(*action);
        return 1;
    }
    return eObject::handler(self, msg);
}

void eHorseAndRiderOnOrtho::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eGroup* ui = theUIManager.getUIGroup(nullptr, true);
    int index = -1;
    if (ui)
        for (int i = 0; i < ui->children.count; ++i)
            if (ui->children[i] && ui->children[i]->getName() == "cc")
            {
                // One past "cc" puts the proxy directly behind that child; index stays -1 when no
                // child has the name.
                index = i + 1;
                break;
            }
    // begin can run again on the same gadget, so the earlier proxy is dropped first and two never
    // draw the figures together.
    eDrawProxy::discard(drawProxy);
    drawProxy = new eDrawProxy(this, false, true);
    drawProxy->setName(eString("horseAndRiderOnOrtho"));
    if (ui)
        ui->attachChild(drawProxy.get(), index);
    if (pivot)
        return; // the staged scene is built once
    pivot = new ePivot();
    pivot->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
    environment = new eEnvironment(eString("UntitledEnvironment"));
    pivot->attachChild(environment.get(), -1);
    const eString name = getName();
    if (Actor* f = loadFigure(firstScript, name + ".first"))
    {
        firstActor = f;
        // firstActor now holds its own reference, so the one handed over by loadFigure is given
        // back; keeping it would leave the actor alive after the gadget.
        f->release();
        environment->attachChild(f, -1);
    }
    if (Actor* g = loadFigure(secondScript, name + ".girl"))
    {
        secondActor = g;
        g->release();
        environment->attachChild(g, -1);
        eNode* env = findNode(g, eString("global_env"));
        if (env && env->instanceOf(&eEnvironment::_TypeInfo))
        {
            eArray<eRef<eLight>>& lights = static_cast<eEnvironment*>(env)->lights;
            // Removes the named lights and keeps unnamed ones and null entries. The last light
            // fills the gap and i stays put, so the moved light is tested too. With A named, B
            // unnamed and C named: C replaces A, then B replaces C, and only B is left. The order
            // of the lights is not kept.
            for (int i = 0; i < lights.count;)
                if (lights[i] && !lights[i]->getName().isEmpty())
                {
                    lights[i] = lights[lights.count - 1];
                    lights.cutByIndex(lights.count - 1);
                }
                else
                    ++i;
        }
    }
    // The scenes begin only after both figures are attached and the second one's lights have been
    // thinned out.
    if (firstActor)
        beginScene(firstActor.get());
    if (secondActor)
        beginScene(secondActor.get());
}

void eHorseAndRiderOnOrtho::end(Actor* a, State* s)
{
    // The proxy draws through this gadget: it leaves with it.
    eDrawProxy::discard(drawProxy);
    // The pivot, environment and figures are kept, which is why the next begin finds a pivot and
    // returns early.
    Gadget::end(a, s);
}

void eHorseAndRiderOnOrtho::restart()
{
    active = false;
    if (firstActor)
        launchScene(firstActor.get());
    if (secondActor)
        launchScene(secondActor.get());
}

// Either value of on sets the full delay again, so each activation waits anew.
void eHorseAndRiderOnOrtho::activate(bool on)
{
    active = on;
    activationDelay = kActivationDelay;
    // Starts the countdown from now; otherwise the first draw would also subtract the time that
    // passed before activation.
    lastDrawTime = sceneTime();
}

// Can be null even with useHeroAsThird set, when slot 0 has no player, so callers test the result.
Actor* eHorseAndRiderOnOrtho::third() const
{
    return useHeroAsThird ? theMPGame.getPlayer(0) : nullptr;
}

void eHorseAndRiderOnOrtho::place(Actor* a, const ePoint3& p, float yawDegrees)
{
    if (!a)
        return;
    eTransform* t = a;
    t->localSRP.position = p;
    // A quaternion takes half the angle, in radians. For 200 degrees h is about 1.745, which gives
    // z = 0.985 and w = -0.174.
    const float h = 0.5f * yawDegrees * 0.0174533f;
    t->localSRP.rotation = eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
    // The position and rotation were written directly into the local transform, so it is committed
    // and the bounding sphere marked stale afterwards.
    t->commit();
    t->dirtySphBound();
}

void eHorseAndRiderOnOrtho::update(eAnimate* clock)
{
    if (!active)
        return;
    if (pivot)
    {
        eTransform* owner = actor;
        const float dt = clock ? clock->getDelta() : 0.0f;
        // Runs before the place calls, so whatever the figures' animation does to their root
        // transforms is overwritten by the fixed spots. The clock may be null, in which case the
        // step is 0.
        pivot->update(clock, dt, sceneTime(), owner ? &owner->getSRP() : nullptr, true);
    }
    place(firstActor.get(), _firstPos, _firstYaw);
    place(secondActor.get(), _secondPos, _secondYaw);
    // This moves the player's own actor, not a copy, on every update while the gadget is active.
    if (Actor* h = third())
        place(h, _thirdPos, _thirdYaw);
}

void eHorseAndRiderOnOrtho::draw(eDrawContext* dc)
{
    if (!active)
        return;
    if (activationDelay >= 0.0f)
    {
        const float now = sceneTime();
        // Scene time runs at 30 units to the second, so the delay of 2.5 lasts 75 units. At 15
        // units between draws, each draw takes off 0.5.
        activationDelay -= (now - lastDrawTime) / 30.0f;
        lastDrawTime = now;
        // The draw that brings the delay below zero still shows nothing; the figures appear from
        // the next one. A delay of exactly 0 also waits one more draw.
        return;
    }
    // The figures have a camera of their own: the depth the level left
    // behind says nothing about them and would hide them wherever the
    // level's floor and walls lie nearer its own camera, so it is cleared
    // first. The hero, drawn through the same camera, shares the cleared
    // buffer with them.
    drawModel(dc, environment.get(), 40.0f, _cameraPos, _cameraTarget, 30.0f, 2000.0f, true);
    // Passes false for the last argument, because clearing the depth again would lose what the
    // figures have just written and the hero could cover them wrongly.
    if (Actor* h = third())
        drawModel(dc, h, 40.0f, _cameraPos, _cameraTarget, 30.0f, 2000.0f, false);
    ++drawnFrames;
}
