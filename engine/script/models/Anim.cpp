/*
 * Chooses and plays the animation track that belongs to an actor's current state. begin resolves
 * every state's animation name to a track index stored in the state and switches the actor's
 * meshes by name prefix; enter then reads that index and hands it to playTrack, which works out
 * start, range and loop type for the actor's clock. update watches the newest animation on that
 * clock and sends finishedMsg when it ends. A shift before enter overrides the blend settings for
 * that change, and restart forgets the current track so the next enter starts without a blend.
 */
#include "engine/script/models/Anim.h"

#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/String2.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <sstream>

E_TYPE_IMPL(Anim, Gadget, 0x20001, TYPE_CLASS, Anim::handler, nullptr, 0)

// Properties are written by byte offset into the gadget (see the collision
// gadgets): offsetof on a class that is not standard-layout.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MEMBER_OFFSET(member) int(offsetof(Anim, member))

bool Anim::_LightAnimCheck = false;
bool Anim::_ListUnreferencedAnims = false;

namespace {
const char* const kSeparator = "// ----------------------------------------------------------------------------";

// Missing-animation lists already reported under "-lac".
eArray<eString>& reportedMissing()
{
    static eArray<eString> list;
    return list;
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

template <class Fn>
void forEachState(Script* script, Fn&& fn)
{
    for (int i = 0; i < script->states.length(); ++i)
        fn(script->states[i]);
}

template <class Fn>
void forEachNode(eNode* root, Fn&& fn)
{
    fn(root);
    if (!root->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(root);
    for (int i = 0; i < g->children.count; ++i)
        if (eNode* c = g->children[i])
            forEachNode(c, fn);
}
} // namespace

// The actor listing names an actor's animation by its prefix.
void installAnimPrefix()
{
    theActorModelHooks.animPrefix = [](Gadget* g) {
        return g->instanceOf(&Anim::_TypeInfo) ? static_cast<Anim*>(g)->prefix : eString();
    };
}

Anim::Anim()
    : overrun(0.0f), loopCounter(1.0f), startFrame(0.0f), endFrame(-1.0f), finishedMsg(eString("finished"), 0.0f),
      currentTrack(-1), blendEaseFrom(0.0f), blendEaseTo(0.0f), blendTime(0.0f), shiftBlendTime(0.0f),
      shiftEaseFrom(0), shiftEaseTo(0), shiftParamCount(0), allowLatencyTrackingSingle(false),
      allowLatencyTrackingRepeat(false), finished(false), useRandomFrame(false), sendFinishedInLooping(false),
      lastBlendTime(0.0f), lastEaseFrom(0.0f), lastEaseTo(0.0f), loopType(-1), dirty(false)
{
    name = "anim";
}

Anim::~Anim() = default;

eAnimate* Anim::clock() const
{
    return actor ? actor->getAnimate() : nullptr;
}

int Anim::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("sendFinishedInLooping", MEMBER_OFFSET(sendFinishedInLooping), false);
        e->enumAutoBProp3("useRandomFrame", MEMBER_OFFSET(useRandomFrame), false);
        e->enumAutoFProp3("startFrame", MEMBER_OFFSET(startFrame), 0.0f);
        e->enumAutoFProp3("endFrame", MEMBER_OFFSET(endFrame), -1.0f);
        e->enumAutoFProp3("blendTime", MEMBER_OFFSET(blendTime), 0.0f);
        e->enumAutoFProp3("blendEaseTo", MEMBER_OFFSET(blendEaseTo), 0.0f);
        e->enumAutoFProp3("blendEaseFrom", MEMBER_OFFSET(blendEaseFrom), 0.0f);
        e->enumAutoBProp3("allowLatencyTrackingSingle", MEMBER_OFFSET(allowLatencyTrackingSingle), false);
        e->enumAutoBProp3("allowLatencyTrackingRepeat", MEMBER_OFFSET(allowLatencyTrackingRepeat), false);
        e->enumAutoIProp3("loopType", MEMBER_OFFSET(loopType), -1);
        e->enumIConst("DEFAULT", LOOP_DEFAULT);
        e->enumIConst("SINGLE", LOOP_SINGLE);
        e->enumIConst("REPEAT", LOOP_REPEAT);
        e->enumIConst("QUARTZ", LOOP_QUARTZ);
        e->enumMsg("dirty", nullptr);
        e->enumMsg("pause", nullptr);
        e->enumMsg("resume", nullptr);
        e->enumMsg("setRate", &eFloatPair::_TypeInfo);
        e->enumMsg("setRate", &eFloat::_TypeInfo);
        e->enumEvent("finished", nullptr);
        e->enumStatus("isFinished", nullptr);
        e->enumStatus("isFinishedN", &eFloat::_TypeInfo);
        e->enumStatus("isBlending", nullptr);
        e->enumAutoSProp3("prefix", MEMBER_OFFSET(prefix), "");
        e->enumAutoSProp3("altGeoPrefix", MEMBER_OFFSET(altGeoPrefix), "");
        enumMethod<&Anim::getFrame>(e, "getFrame", &Anim::_TypeInfo);
        enumMethod<&Anim::getRange>(e, "getRange", &Anim::_TypeInfo);
        return Gadget::handler(self, msg);
    }
    // Options are taken before self is looked at, as they set static flags; -1 means that no
    // option was recognised.
    if (msg->equals("parseOption"))
    {
        eString option;
        if (eGetMessageText(msg, option))
        {
            if (option == "-lac")
                _LightAnimCheck = true;
            else if (option == "-lua")
                _ListUnreferencedAnims = true;
            else
                return -1;
            return 1;
        }
        return -1;
    }
    Anim* a = static_cast<Anim*>(self);
    if (!a)
        return Gadget::handler(self, msg);
    if (msg->equals("dirty"))
    {
        a->dirty = true;
        return 1;
    }
    if (msg->equals("pause") || msg->equals("resume"))
    {
        if (a->actor)
        {
            if (msg->equals("pause"))
                a->actor->pause();
            else
                a->actor->resume();
        }
        return 1;
    }
    if (msg->equals("setRate"))
    {
        // Either a pair or a single number is accepted; a lone rate goes out with 0 as setRate's
        // second value. Without a clock a well-formed message is still answered with 1.
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        eAnimate* c = a->clock();
        if (v && v->instanceOf(&eFloatPair::_TypeInfo))
        {
            if (c)
                c->setRate(static_cast<eFloatPair*>(v)->first, static_cast<eFloatPair*>(v)->second);
        }
        else if (float rate = 0.0f; eGetMessageNumber(msg, rate))
        {
            if (c)
                c->setRate(rate, 0.0f);
        }
        else
            errorf("Anim::setRate(): unknown msg type %s.", (v ? v->getType() : msg->getType())->getName());
        return 1;
    }
    return Gadget::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Tracks of states

eString Anim::findAnimTrackName(State* s, Script* script)
{
    // The nearest name wins: a state without one inherits from its owner, then the owner's owner.
    // An empty result means no state in the chain has one.
    for (State* at = s; at; at = at->getOwner(script))
        if (!at->animName.isEmpty())
            return at->animName;
    return eString();
}

// Returns the track index for a state's animation, with the bare name in outName and the loop wish
// in loop. With report set, failures are written out; without it the method only looks up, and -1
// means not found. An empty name gives -1 without a message.
int Anim::findTrackIDOrTranlationIDByState(bool& loop, eString& outName, State* s, Actor* a, bool report)
{
    loop = false;
    eString n = findAnimTrackName(s, a->script);
    // Five characters are "loop" and one blank; further blanks go too, so "loop   walk" becomes a
    // looping "walk".
    if (n.length() >= 5 && n.istartsWith("loop "))
    {
        const char* rest = n.c_str() + 5;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        n = eString(rest);
        loop = true;
    }
    outName = n;
    if (n.isEmpty())
        return -1;
    eAnimate* c = a->getAnimate();
    eArray<eString> tried;
    int track = -1;
    // With prefix "bob_" and name "walk" the search tries "bob_walk", then the shared "com_walk";
    // the bare "walk" is tried only without a prefix.
    if (!prefix.isEmpty())
    {
        tried.add(prefix + n);
        track = c->getAnimByName(prefix + n);
        if (track < 0)
        {
            tried.add(eString("com_") + n);
            track = c->getAnimByName(eString("com_") + n);
        }
    }
    else
    {
        tried.add(n);
        track = c->getAnimByName(n);
    }
    if (track >= 0 && report)
        reportModelsWithout(a, c->tracks[track]->name, n, track);
    if (track >= 0 || !report)
        return track;

    eString list;
    for (int i = 0; i < tried.length(); ++i)
        list = list + (i ? " / " : "") + "\"" + tried[i] + "\"";
    const eString stateName = s->getFullName(a->script);
    if (_LightAnimCheck)
    {
        // The names tried serve as the key, so states lacking the same animation share one
        // warning. The 0 returned makes such a state play track 0 instead of none.
        if (reportedMissing().find(list) < 0)
        {
            reportedMissing().add(list);
            warn("Animation %s not found.\n\nstate: \"%s\".", list.c_str(), stateName.c_str());
        }
        return 0;
    }
    std::ostringstream tracks;
    c->dumpTracks(tracks);
    dprintf("%s\n%s%s\n", kSeparator, tracks.str().c_str(), kSeparator);
    cerror("Animation %s not found.\n\nstate: \"%s\".", list.c_str(), stateName.c_str());
    return -1;
}

void Anim::reportModelsWithout(Actor* a, const eString& trackName, const eString& name, int index)
{
    // Actors of a model set play every model's tracks by the first model's
    // numbering: a model that has the track elsewhere, or not at all, would
    // play another animation.
    if (!a->modelCache)
        return;
    eModelSet* set = theModelMgr.findModelSet(a);
    if (!set || set->models.length() <= 1)
        return;
    for (int i = 0; i < set->models.length(); ++i)
    {
        eModel* m = set->models[i];
        if (index < m->tracks.length() && m->tracks[index] && m->tracks[index]->name == trackName)
            continue;
        if (_LightAnimCheck)
            informationf("Model '%s': Animation: '%s' not present at position %i.", m->name.c_str(), name.c_str(),
                         index);
        else
            cerror("Model '%s': Animation: '%s' not present at position %i.", m->name.c_str(), name.c_str(), index);
    }
}

// Follows the actor's controller down to the position part of one track, and quietly does nothing
// if a link is of another kind. Only the position leaves get new before and after modes; the
// controller's other parts are left alone.
void setupORTForPivotTranslation(Actor* a, int track, bool repeat)
{
    eCtrl<eSRP>* own = a ? a->getSRPCtrl() : nullptr;
    if (!own || own->getType() != &eMultiSRPCtrl::_TypeInfo)
        return;
    eCtrl<eSRP>* sub = static_cast<eMultiSRPCtrl*>(own)->childOf(track);
    if (!sub || !sub->instanceOf(&eSRPCombineCtrl::_TypeInfo))
        return;
    eCtrl<ePoint3>* pos = static_cast<eSRPCombineCtrl*>(sub)->positionCtrl.get();
    if (!pos)
        return;
    // Repeating: each cycle adds its offset, so a looping walk keeps moving
    // forward; otherwise the ends hold.
    const int ort = repeat ? ORT_RELATIVE_REPEAT : ORT_LINEAR;
    auto setLeaf = [ort](eObject* c) {
        if (c && c->getType() == &eFloatLeafCtrl::_TypeInfo)
        {
            static_cast<eFloatLeafCtrl*>(c)->ortBefore = ort;
            static_cast<eFloatLeafCtrl*>(c)->ortAfter = ort;
        }
    };
    // A position is held either as one leaf per axis or as one leaf for the whole point; an axis
    // driven by something other than a plain float leaf is left as it is.
    if (pos->getType() == &eXYZPoint3Ctrl::_TypeInfo)
    {
        eXYZPoint3Ctrl* xyz = static_cast<eXYZPoint3Ctrl*>(pos);
        setLeaf(xyz->xCtrl.get());
        setLeaf(xyz->yCtrl.get());
        setLeaf(xyz->zCtrl.get());
    }
    else if (pos->getType() == &ePoint3LeafCtrl::_TypeInfo)
    {
        static_cast<ePoint3LeafCtrl*>(pos)->ortBefore = ort;
        static_cast<ePoint3LeafCtrl*>(pos)->ortAfter = ort;
    }
}

// Meshes whose names start with "com_" count as shared and stay active whatever the prefixes are.
bool Anim::isTriMeshActive(eNode* mesh) const
{
    const eString& n = mesh->getName();
    // An empty alternative prefix matches no name: the prefix alone then
    // selects the meshes.
    return (!prefix.isEmpty() && n.startsWith(prefix)) || n.startsWith("com_") ||
           (!altGeoPrefix.isEmpty() && n.startsWith(altGeoPrefix));
}

void Anim::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    Script* script = a->script;
    if (!script)
        return;
    forEachState(script, [&](State* st) {
        bool loop = false;
        eString n;
        // The index is kept as a short, so track numbers must stay within 32767; -1 marks a state
        // without an animation, which enter skips.
        st->animTrack = short(findTrackIDOrTranlationIDByState(loop, n, st, a, true));
        st->animLoop = loop;
    });
    // With both prefixes empty every mesh is left as it was. Otherwise selected meshes are shown,
    // and the rest are hidden, disabled and lose ENABLED_ON_RESTART; a selected mesh's enabled
    // state is not touched.
    if (!prefix.isEmpty() || !altGeoPrefix.isEmpty())
        forEachNode(a, [this](eNode* n) {
            if (!n->instanceOf(&eTriMesh::_TypeInfo))
                return;
            const bool on = isTriMeshActive(n);
            n->setVisible(on);
            if (!on)
            {
                n->setEnable(false);
                n->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);
            }
        });
    if (_ListUnreferencedAnims)
    {
        const int count = a->getAnimate()->numTracks();
        eArray<unsigned char> marked;
        for (int i = 0; i < count; ++i)
            marked.add(0);
        // The lookup is repeated without reports, since the pass above has already made them;
        // marking by index counts a track shared by several states once.
        forEachState(script, [&](State* st) {
            bool loop = false;
            eString n;
            const int t = findTrackIDOrTranlationIDByState(loop, n, st, a, false);
            if (t >= 0 && t < count)
                marked[t] = 1;
        });
        int used = 0;
        for (unsigned char m : marked)
            used += m;
        dprintf("%s\nMarkRequiredTracks: %i of %i\nscript: %s\n", kSeparator, used, count, a->scriptPath.c_str());
        const char* models = script->getMiscTextProp("models", nullptr);
        const eString mesh = script->getActorMeshPath();
        if (models || !mesh.isEmpty())
            dprintf("models/mesh = '%s'.\n", models ? models : mesh.c_str());
        dprintf("%s\n", kSeparator);
    }
}

// ---------------------------------------------------------------------------
// Playing

void Anim::enter(State* s)
{
    const int t = s->animTrack;
    if (t < 0)
        return;
    // Nothing has played since construction or restart, so there is nothing to blend from.
    if (currentTrack < 0)
    {
        playTrack(s->animLoop, t, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // When the wanted index equals currentTrack the animation runs on, unless a "dirty" message
    // has asked for a new start.
    if (t == currentTrack && !dirty)
        return;
    float b = blendTime, f = blendEaseFrom, g = blendEaseTo;
    // Parameters of a shift replace the gadget's own from the left: one sets the blend time, two
    // also the ease from, three also the ease to.
    if (shiftParamCount)
    {
        b = shiftBlendTime;
        if (shiftParamCount >= 2)
            f = shiftEaseFrom;
        if (shiftParamCount == 3)
            g = shiftEaseTo;
    }
    // Eases are useful from 0 to 50: 25 becomes 0.5, and 50 or more becomes 1. overrun is passed
    // on so that the new animation makes up the time played past the old one's end.
    playTrack(s->animLoop, t, b, overrun, clamp01(f * 0.02f), clamp01(g * 0.02f));
    shiftParamCount = 0;
}

void Anim::shift(State*, ShiftInfo2& info)
{
    shiftBlendTime = info.param;
    shiftEaseFrom = info.byteParam1;
    shiftEaseTo = info.byteParam2;
    shiftParamCount = info.count;
}

void Anim::playTrack(bool loop, int track, float blend, float timeOffset, float easeFrom, float easeTo)
{
    if (track == currentTrack && !dirty)
        return;
    eAnimate* c = clock();
    if (!c || track < 0 || track >= c->numTracks())
        return;
    dirty = false;
    lastBlendTime = blend;
    loopCounter = 1.0f;
    finished = false;
    // Per-model tracks: the models' versions follow one another; an actor
    // plays its own model's. An index past the list keeps the first model's.
    if (c->tracks[track]->clipFlag && actor && track + actor->modelIndex >= 0 &&
        track + actor->modelIndex < c->numTracks())
        track += actor->modelIndex;
    const eTrack* t = c->tracks[track];
    eInterval interval = t->interval;
    // The gadget's loopType outranks both; the state's "loop " comes next, and the track's own
    // type is the fallback.
    int type = loop ? int(ANIM_REPEAT) : int(t->loopType);
    if (loopType >= 0)
        type = loopType;
    // endFrame counts from the interval's start: with 10 to 50 and an endFrame of 20 the range
    // becomes 10 to 30, length 20.
    if (endFrame >= 0.0f)
        interval.max = interval.min + endFrame;
    const float length = interval.max - interval.min;
    float s;
    // A negative blend asks for phase matching, with the blend time coded as -blend - 1, so -1 is
    // 0 and -11 is 10. At time 50 of a 40-frame animation the phase is 10 / 40, which starts a
    // 20-frame one at frame 5.
    if (blend < 0.0f)
    {
        // Keep the phase of the animation being replaced.
        const eAnimState& cur = c->newest();
        const float curLength = cur.interval.max - cur.interval.min;
        s = curLength > 0.0f ? length * std::fmod(cur.time, curLength) / curLength : 0.0f;
        blend = -blend - 1.0f;
        if (blend < 0.0f)
            blend = 0.0f;
    }
    else if (useRandomFrame)
        s = float(eRnd::next()) * 2.3283064365386963e-10f * length;
    else
        s = startFrame;
    currentTrack = track;
    c->play(track, blend, timeOffset + s, s, interval, easeFrom, easeTo, eAnimLoopType(type));
    // Set again at each start, because the same track may loop in one state and not in another.
    setupORTForPivotTranslation(actor, track, type == ANIM_REPEAT);
    lastEaseFrom = easeFrom;
    lastEaseTo = easeTo;
}

void Anim::update(eAnimate*)
{
    eAnimate* c = clock();
    if (!c || c->numTracks() == 0)
        return;
    const eAnimState& st = c->newest();
    const float x = st.time;
    const float L = st.interval.max - st.interval.min;
    const bool was = finished;
    // Running backwards, the end is reached when time falls below 0, and there is no overrun to
    // pass on.
    if (c->computeRate() < 0.0f)
    {
        overrun = 0.0f;
        finished = x < 0.0f;
        if (finished && !was)
            sendAnimFinished(c);
        return;
    }
    if (st.loopType == ANIM_REPEAT)
    {
        // loopCounter is the number of the cycle now playing: with length 30 the marks are 30, 60,
        // 90. A time of 32 gives an overrun of 2 and moves the mark to 60; one update passes at
        // most one mark, and finished holds only until an update that passes none.
        if (x >= L * loopCounter)
        {
            finished = true;
            overrun = x - L * loopCounter;
            loopCounter += 1.0f;
            if (sendFinishedInLooping)
                sendAnimFinished(c);
            if (!allowLatencyTrackingRepeat)
                overrun = 0.0f;
        }
        else
        {
            overrun = 0.0f;
            finished = false;
        }
        return;
    }
    overrun = x - L;
    finished = overrun >= 0.0f;
    // Cleared before the message goes out, so without latency tracking for single plays the actor
    // is told 0.
    if (!allowLatencyTrackingSingle)
        overrun = 0.0f;
    // Sent only on the change to finished, not on every update past the end.
    if (finished && !was)
        sendAnimFinished(c);
    // Handling the message may start another track, which resets finished; the overrun has been
    // used by then and must not reach the next change.
    if (!finished)
        overrun = 0.0f;
}

void Anim::sendAnimFinished(eAnimate*)
{
    // finishedMsg is one reused object, so its value is set anew before each send.
    finishedMsg.setValue(overrun);
    if (actor)
        send(actor, &finishedMsg);
}

void Anim::restart()
{
    overrun = 0.0f;
    loopCounter = 1.0f;
    // With -1 the next enter plays its track at once and unblended, even if it is the same one.
    currentTrack = -1;
    lastBlendTime = lastEaseFrom = lastEaseTo = 0.0f;
    shiftParamCount = 0;
    dirty = false;
    finished = false;
}

int Anim::getStatus(const eString& n, eObject* argument)
{
    if (n == "isFinished")
        return finished ? 1 : 0;
    if (n == "isFinishedN")
    {
        float v = 0.0f;
        eGetNumber(argument, v);
        return v < loopCounter ? 1 : 0;
    }
    if (n == "isBlending")
        return clock() && clock()->activeCount > 1 ? 1 : 0;
    return Gadget::getStatus(n, argument);
}

float Anim::getFrame()
{
    eAnimate* c = clock();
    return c ? c->newest().time : 0.0f;
}

float Anim::getRange()
{
    eAnimate* c = clock();
    return c ? c->newest().interval.max - c->newest().interval.min : 0.0f;
}
