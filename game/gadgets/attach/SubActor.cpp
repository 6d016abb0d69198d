/*
 * Switches a pivot above the chosen nodes between the actor's clock and one of its own. begin
 * builds the pivot with its track list, and end hands the nodes back to the pivot's parent.
 * Between them a cycle runs: deactivatePivot sets the next start time, activatePivot seeds the
 * pivot's clock and starts the extra track, and blendOut lays the actor's newest slot over it.
 * update moves the cycle along, with subActive and blendingOut marking the stage.
 */
#include "game/gadgets/attach/SubActor.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>
#include <sstream>

E_TYPE_IMPL(eSubActor, Gadget, 0x1234124a, TYPE_CLASS, eSubActor::handler, nullptr, 0)

namespace
{
float sceneTime()
{
    eScene* s = eScene::current();
    return s ? s->anim.getOuterTime() : 0.0f;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// "loop " in any case, then blanks: the rest is the track's name.
bool stripLoopPrefix(eString& name)
{
    const char* s = name.c_str();
    const char* loop = "loop ";
    for (int i = 0; i < 5; ++i)
    {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        // A shorter name fails here at its terminator, so the loop never reads beyond the string.
        if (c != loop[i])
            return false;
    }
    int at = 5;
    while (isBlank(s[at]))
        ++at;
    name = eString(s + at);
    return true;
}

// Plays a copy of one of the actor's slots on the pivot's clock.
void playCopy(eAnimate& to, const eAnimState& s, float blendTime, float easeIn, float easeOut)
{
    to.play(s.trackIndex, blendTime, s.time, s.time, s.interval, easeIn, easeOut, s.loopType);
}
} // namespace

eSubActor::eSubActor()
    : childName("P_ramie"), trackIndex(0), trackLength(0.0f), animName("eyes/close_eyes"), minRandomTime(150.0f),
      maxRandomTime(210.0f), blendInTime(10.0f), blendOutTime(10.0f), blendInEaseFrom(25.0f), blendInEaseTo(25.0f),
      blendOutEaseFrom(25.0f), blendOutEaseTo(25.0f), nextActivationTime(0.0f), subActive(false),
      blendingOut(false), canAutoBlendOut(true), looping(false), canShowWarnings(false)
{
}

eSubActor::~eSubActor() = default;

int eSubActor::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        // The defaults given here repeat those of the constructor, so the two must be changed
        // together.
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("childName", E_OFFSETOF(eSubActor, childName), "P_ramie");
        e->enumAutoSProp3("child2Name", E_OFFSETOF(eSubActor, child2Name), "");
        e->enumAutoSProp3("child3Name", E_OFFSETOF(eSubActor, child3Name), "");
        e->enumAutoSProp3("child4Name", E_OFFSETOF(eSubActor, child4Name), "");
        e->enumAutoSProp3("animName", E_OFFSETOF(eSubActor, animName), "eyes/close_eyes");
        e->enumAutoFProp3("minRandomTime", E_OFFSETOF(eSubActor, minRandomTime), 150.0f);
        e->enumAutoFProp3("maxRandomTime", E_OFFSETOF(eSubActor, maxRandomTime), 210.0f);
        enumMethod<&eSubActor::activatePivot>(e, "activatePivot", &_TypeInfo);
        enumMethod<&eSubActor::isActive>(e, "isActive", &_TypeInfo);
        enumMethod<&eSubActor::isBlending>(e, "isBlending", &_TypeInfo);
        enumMethod<&eSubActor::blendOut>(e, "blendOut", &_TypeInfo);
        e->enumAutoBProp3("canAutoBlendOut", E_OFFSETOF(eSubActor, canAutoBlendOut), true);
        e->enumAutoBProp3("canShowWarnings", E_OFFSETOF(eSubActor, canShowWarnings), false);
        e->enumAutoFProp3("blendInTime", E_OFFSETOF(eSubActor, blendInTime), 10.0f);
        e->enumAutoFProp3("blendOutTime", E_OFFSETOF(eSubActor, blendOutTime), 10.0f);
        e->enumAutoFProp3("blendInEaseFrom", E_OFFSETOF(eSubActor, blendInEaseFrom), 25.0f);
        e->enumAutoFProp3("blendInEaseTo", E_OFFSETOF(eSubActor, blendInEaseTo), 25.0f);
        e->enumAutoFProp3("blendOutEaseFrom", E_OFFSETOF(eSubActor, blendOutEaseFrom), 25.0f);
        e->enumAutoFProp3("blendOutEaseTo", E_OFFSETOF(eSubActor, blendOutEaseTo), 25.0f);
    }
    return Gadget::handler(self, msg);
}

void eSubActor::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    looping = false;
    // The prefix is stripped from a copy. animName keeps it, so another begin recognises the
    // looping request again.
    eString track = animName;
    looping = stripLoopPrefix(track);

    eAnimate& own = a->anim;
    trackIndex = own.getAnimByName(track);
    if (trackIndex < 0)
    {
        std::ostringstream list;
        own.dumpTracks(list);
        dprintf("%s", list.str().c_str());
        cerror("Anim '%s' not found.", animName.c_str());
        // The first track stands in; an actor with none has nothing to play
        // and never activates.
        trackIndex = own.numTracks() > 0 ? 0 : -1;
    }

    subPivot = new ePivot();
    eAnimate& mine = subPivot->anim;
    // Both lists must agree index by index, since activatePivot replays the actor's slots on this
    // clock by track index.
    mine.tracks.empty();
    for (int i = 0; i < own.tracks.length(); ++i)
        mine.tracks.add(own.tracks[i]);
    trackLength = 0.0f;
    if (trackIndex >= 0 && own.tracks[trackIndex])
    {
        eTrack* t = own.tracks[trackIndex].get();
        // The repeating variant is a new track in the pivot's list only. Changing the shared
        // object would make the actor's own use of it loop too.
        if (looping)
            mine.tracks[trackIndex] = new eTrack(t->name, t->interval.min, t->interval.max, ANIM_REPEAT);
        trackLength = t->interval.max - t->interval.min;
    }
    subPivot->setName(eString("#subActor"));

    // The first node fixes where the pivot goes; the other three are optional and skipped when
    // their name is empty.
    const eString* names[4] = {&childName, &child2Name, &child3Name, &child4Name};
    eNode* nodes[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0 && names[i]->length() == 0)
            continue;
        nodes[i] = a->findNode(*names[i]);
        if (!nodes[i])
            error("Node '%s' not found.", names[i]->c_str());
        if (i > 0 && nodes[i]->getParent() != nodes[0]->getParent())
        {
            const eString full0 = nodes[0]->getFullName(), fullI = nodes[i]->getFullName();
            error("Nodes '%s' and '%s' should have same parent.\nchild1Name: '%s'\nchild%iName: '%s'\n", full0.c_str(),
                  fullI.c_str(), names[0]->c_str(), i + 1, names[i]->c_str());
        }
    }
    // The pivot has to be in the tree before it takes the nodes, because its place is found from
    // the first node's.
    insertNodeAfter(nodes[0], subPivot.get());
    for (eNode* n : nodes)
        if (n)
            subPivot->attachChild(n, -1);
}

void eSubActor::end(Actor* a, State* s)
{
    if (ePivot* p = subPivot.get())
    {
        if (eGroup* parent = p->getParent())
        {
            eRef<ePivot> keep(p);
            // Moving child 0 shortens the pivot's list each time, so the loop takes the first
            // child until none is left.
            while (p->numChildren() > 0)
                parent->attachChild(p->getIthChild(0), -1);
            parent->detachChild(p);
        }
    }
    Gadget::end(a, s);
}

void eSubActor::restart()
{
    Gadget::restart();
    deactivatePivot();
}

// Hands the nodes back to the actor's clock and draws the next start time. restart calls it as
// well, which schedules the first activation and cuts off a track still playing.
void eSubActor::deactivatePivot()
{
    subActive = false;
    if (subPivot)
        subPivot->flags |= ePivot::ANIM_INHERITANCE;
    // The new seed over 2^32, in double so that no seed rounds up to 1.
    const double r = double(eRnd::next()) / 4294967296.0;
    // r lies in [0, 1), so the wait runs from the minimum up to the maximum: with 150 and 210, r =
    // 0.5 gives 180 from now.
    nextActivationTime = sceneTime() + float(minRandomTime + r * (maxRandomTime - minRandomTime));
}

// May be called while the track is already playing: the seeding is simply done again and a running
// blend-out is cancelled. Without a pivot, an actor or any track it does nothing.
void eSubActor::activatePivot()
{
    if (!subPivot || !actor || trackIndex < 0)
        return;
    ePivot* p = subPivot.get();
    if (!(p->flags & ePivot::ANIM_INHERITANCE) && canShowWarnings)
        cerrorf("WARNING: %s.activatePivot() called while old animation still playing (script=%s).", name.c_str(),
                actor->getSimplifiedScriptName(true).c_str());
    p->flags &= ~unsigned(ePivot::ANIM_INHERITANCE);

    // Copying the actor's slots first makes the pivot's pose start from the actor's, so the extra
    // track blends in over it without a jump.
    eAnimate& own = actor->anim;
    eAnimate& mine = p->anim;
    const int n = own.activeCount;
    for (int i = 0; i < n; ++i)
    {
        // Walks the ring from oldest to newest. In a ring of 8 with newestIndex 1 and three active
        // slots it visits 7, 0 and 1; the mask works only if NUM_STATES is a power of two.
        const eAnimState& s = own.states[(own.newestIndex - n + 1 + i + eAnimate::NUM_STATES) & (eAnimate::NUM_STATES - 1)];
        // The oldest copy gets no blend time, as it has no earlier copy to blend from.
        playCopy(mine, s, i == 0 ? 0.0f : s.blendTime, s.easeIn, s.easeOut);
    }
    // Taken from the pivot's list, not the actor's, so that a looping variant brings its own loop
    // type.
    const eTrack* t = mine.tracks[trackIndex].get();
    if (t)
        mine.play(trackIndex, blendInTime, 0.0f, 0.0f, t->interval, 0.0f, 0.0f, t->loopType);
    else
        mine.play(trackIndex, blendInTime, 0.0f, 0.0f);
    subActive = true;
    blendingOut = false;
}

// Fades towards what the actor plays now by putting a copy of its newest slot on top. The ease
// settings are scaled by 0.02, so the default 25 becomes 0.5. The pivot stays active until update
// sees the extra track gone.
void eSubActor::blendOut()
{
    if (!subPivot || !actor)
        return;
    playCopy(subPivot->anim, actor->anim.newest(), blendOutTime, 0.02f * blendOutEaseFrom, 0.02f * blendOutEaseTo);
    blendingOut = true;
}

bool eSubActor::isBlending()
{
    return subPivot && subPivot->anim.activeCount > 1;
}

void eSubActor::update(eAnimate*)
{
    if (!subPivot)
        return;
    if (subActive)
    {
        eAnimate& mine = subPivot->anim;
        // Starts early enough for the fade to fit into the track: with a length of 40 and a
        // blendOutTime of 10 it begins once innerTime passes 30. Until blendOut runs, the newest
        // slot is the extra track's.
        if (!blendingOut && canAutoBlendOut && mine.newest().innerTime > trackLength - blendOutTime)
            blendOut();
        if (blendingOut)
        {
            bool playing = false;
            // The extra track keeps a slot while it is still fading, so inheritance comes back
            // only when no active slot carries its index.
            for (int i = 0; i < mine.activeCount; ++i)
                if (mine.states[(mine.oldestIndex() + i) & (eAnimate::NUM_STATES - 1)].trackIndex == trackIndex)
                    playing = true;
            if (!playing)
                deactivatePivot();
        }
    }
    else if (minRandomTime > 0.0f && maxRandomTime > 0.0f && sceneTime() > nextActivationTime)
        activatePivot();
}
