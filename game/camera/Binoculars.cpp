/*
 * Puts a model as a frame on the 2D overlay for a view through binoculars and hides the viewing
 * actor meanwhile. begin loads and attaches the model, show and hide run its first track forwards
 * and backwards, update stops it at either end, and end takes it off again. Before begin and after
 * end there is no model, and the methods that move the frame do nothing. With several players a
 * switch node above the actor's children hides them in the owner's viewport alone.
 */
#include "game/camera/Binoculars.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/Ortho2D.h"

#include <cstddef>

E_TYPE_IMPL(eInvisibilitySwitch, eGroup, 0x88888889, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eBinoculars, Gadget, 0xCA3E7A44, TYPE_CLASS, &eBinoculars::handler, nullptr, 0)

namespace
{
// begin searches the overlay for this name, so that several gadgets share one switch.
const char* const kOverlaySwitchName = "binoculars - switch";
}

// ---------------------------------------------------------------------------
// The switch

bool eInvisibilitySwitch::canDraw() const
{
    // Per-viewport drawing shows the viewport through the static switch's
    // child index.
    if (theMPGame.activeViewport >= 0)
        return visible || eStaticSwitch::_childIndex != int(ownerViewport);
    // Outside per-viewport drawing the flag decides alone. In the case above, a switch with
    // ownerViewport 1 and visible off is still drawn while the child index is 0, and skipped while
    // it is 1.
    return visible;
}

void eInvisibilitySwitch::innerDraw(eDrawContext* dc)
{
    if (canDraw())
        eGroup::innerDraw(dc);
}

// ---------------------------------------------------------------------------
// The gadget

eBinoculars::eBinoculars() : name("binoculars"), invisibilitySwitch(nullptr) {}

// The overlay keeps the frame until end detaches it; the scene may be gone
// by the time the gadget is.
eBinoculars::~eBinoculars() = default;

int eBinoculars::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("name", int(offsetof(eBinoculars, name)), "binoculars");
    return eObject::handler(self, msg);
}

void eBinoculars::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (name.length() > 0)
    {
        // The default name gives "binoculars.ar"; an empty name takes the branch without a file.
        const eString file = name + ".ar";
        eRef<eRefCounter> loaded = theFactory.clone(file, &loadObjectProxy);
        if (!loaded)
            error("no target.");
        if (loaded->instanceOf(&eGroup::_TypeInfo))
            eProxy::uploadProxies(static_cast<eGroup*>(loaded.get()), 0xFFFFFFFFu, true);
        if (!loaded->instanceOf(&ePivot::_TypeInfo))
            error("%s is not an ePivot.", file.c_str());
        model = static_cast<ePivot*>(loaded.get());
        turnCollisionOff(model.get(), false, true);
    }
    else
    {
        // A frame of nothing: the subjective view works without a file.
        model = new ePivot();
        // The track satisfies the check for at least one track below. Its length is 0, so update
        // pauses it at once.
        model->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("default"), 0.0f, 0.0f, ANIM_CLOCK)));
    }
    eScene* scene = eScene::current();
    eNode* ortho = scene ? scene->findNode(&eOrtho2D::_TypeInfo) : nullptr;
    if (!ortho)
        error("eOrtho2D required.");
    if (model->numTracks() < 1)
        error("One anim track required.");

    eGroup* overlay = static_cast<eGroup*>(ortho);
    eGroup* sw = nullptr;
    for (int i = 0; i < overlay->numChildren() && !sw; ++i)
    {
        eNode* c = overlay->getIthChild(i);
        if (c->getName() == kOverlaySwitchName && c->instanceOf(&eStaticSwitch::_TypeInfo))
            sw = static_cast<eGroup*>(c);
    }
    if (!sw)
        sw = new eStaticSwitch(eString(kOverlaySwitchName), overlay);
    // A level's load leaves out of the update the groups that held nothing
    // to animate, as an empty overlay does: the opening plays only if the
    // scene's update reaches the frame.
    for (eNode* n = sw; n; n = n->getParent())
        n->setUpdatable(true);
    model->attachTo(sw, -1);
    model->setName(getName());
    makeMaterialsTwoSided(model.get());

    // One player sees nobody else: hiding the actor itself is enough.
    if (theMPGame.numPlayers <= 1 || !a)
        return;
    // The switch goes between the actor and its children.
    eInvisibilitySwitch* isw = new eInvisibilitySwitch();
    isw->setName(eString("#isw"));
    isw->visible = true;
    isw->ownerViewport = (unsigned char)theMPGame.convertActorNameToMPViewportIndex(a);
    // The children move before the switch is attached; the other way round the switch would be
    // among the children to be moved under itself.
    reattachChildren(isw, a);
    a->attachChild(isw, -1);
    invisibilitySwitch = isw;
}

void eBinoculars::end(Actor* a, State* s)
{
    if (model)
    {
        // Letting go of the reference would not be enough, as the overlay holds the frame too. The
        // shared switch stays for the next begin.
        model->detach();
        model = nullptr;
    }
    Gadget::end(a, s);
}

// Brings the actor back and removes the frame at once, without playing the closing.
void eBinoculars::restart()
{
    if (invisibilitySwitch)
        invisibilitySwitch->visible = true;
    disable();
}

void eBinoculars::show()
{
    if (!model)
        return;
    // Asked before setEnable below, which would make the answer true each time. A frame still
    // enabled, perhaps half closed, goes on from where it is; otherwise the opening starts from
    // the beginning.
    if (model->isEnabled())
        model->resume();
    else
        model->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
    model->setEnable(true);
    model->setUpdatable(true);
    model->setVisible(true);
    model->getAnimate()->setRate(1.0f, 0.0f);
}

// Plays the opening backwards. The resume is needed because update paused the track when it was
// fully open. The frame stays visible until disable is called.
void eBinoculars::hide()
{
    if (!model)
        return;
    model->getAnimate()->setRate(-1.0f, 0.0f);
    model->resume();
}

void eBinoculars::update(eAnimate*)
{
    if (!model || model->numTracks() < 1)
        return;
    eAnimate* anim = model->getAnimate();
    const eAnimState& st = anim->newest();
    if (st.trackIndex < 0 || st.trackIndex >= anim->numTracks())
        return;
    // Time is compared with the track's length, not its end: an interval from 10 to 12 is fully
    // open at 2. Exactly 0 does not count as closed, because the opening starts there.
    const eInterval& iv = anim->tracks[st.trackIndex]->interval;
    // Fully open or fully closed: the frame stays there.
    if (st.time >= iv.max - iv.min || st.time < 0.0f)
        model->pause();
}

void eBinoculars::disable()
{
    if (!model)
        return;
    // With the enabled flag gone, the next show plays from the start instead of resuming.
    model->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
    model->setVisible(false);
    model->setUpdatable(false);
}

void eBinoculars::showActor()
{
    if (invisibilitySwitch)
        invisibilitySwitch->visible = true;
    else if (actor)
        actor->setVisible(true);
}

// With a switch, the actor's children vanish for their owner while other players still see them.
// Without one the whole actor is hidden, and showActor undoes either case.
void eBinoculars::hideActor()
{
    if (invisibilitySwitch)
        invisibilitySwitch->visible = false;
    else if (actor)
        actor->setVisible(false);
}
