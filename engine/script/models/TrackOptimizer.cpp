/*
 * Strips from actors the animation data that their script states do not play. Entry::process()
 * takes a group of actors with matching tracks, empties controller slots that none of them plays,
 * then detaches unused meshes and replaces multi controllers that come down to one value or one
 * child. processAllActors() runs the entries, deletes them and logs the totals. What is played is
 * read from the states' animTrack, so the states must be linked to their tracks beforehand.
 */
#include "engine/script/models/TrackOptimizer.h"

#include "engine/anim/Animate.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Anim.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"

#include <cmath>
#include <cstdint>
#include <iostream>

// In order: controller slots emptied, nodes removed, tracks removed, controllers unplugged.
int trackOptimizer::theStats[4];
eArray<trackOptimizer::Entry*> trackOptimizer::theEntries;

namespace
{
typedef eArray<bool> Flags;

bool playedBy(Actor* a, int t)
{
    return trackOptimizer::isTrackPlayed(a, t);
}

// Whether any state of a script's tree satisfies a test.
template <class F>
struct AnyState : StateAction
{
    explicit AnyState(F f) : test(f) {}
    // Once a state has passed, the test is not called again, though the walk itself goes on to the
    // end.
    void action(State* s) override { found = found || test(s); }
    F test;
    bool found = false;
};

template <class F>
bool anyState(Actor* a, F f)
{
    Script* script = a->getScript();
    // Without a script there are no states, so no test can succeed.
    if (!script)
        return false;
    AnyState<F> walk(f);
    script->traverse(walk);
    return walk.found;
}

Flags ownFlags(Actor* a)
{
    // One flag for each track of the actor's clock. The same index picks the child of a multi
    // controller that belongs to that track.
    Flags f;
    for (int t = 0; t < a->getAnimate()->numTracks(); ++t)
        f.add(playedBy(a, t));
    return f;
}

// Each action keeps out of pivots below the actor (child actors keep their
// own animation).
struct ActorAction : eTraverseAction
{
    ActorAction(const Flags& f, int* c, Actor* a) : flags(f), counter(c), actor(a) {}
    bool foreignPivot(eNode* node) const { return node != actor && node->instanceOf(&ePivot::_TypeInfo); }
    // Held by reference, so the flags must outlive the traversal that uses this action.
    const Flags& flags;
    int* counter;
    Actor* actor;
};

template <class M>
void emptyUnplayed(M* m, const Flags& flags, int* counter)
{
    // Slots are set to null and not taken out, because a child's index is its track number. The
    // loop stops at the shorter of the two lists, and only slots that held something are counted.
    for (int i = 0; i < m->children.count && i < flags.count; ++i)
        if (!flags[i] && m->children[i])
        {
            m->children[i] = nullptr;
            ++*counter;
        }
}

struct KillSomeCtrls : ActorAction
{
    using ActorAction::ActorAction;
    int action(eNode* node) override
    {
        if (foreignPivot(node))
            return SKIP;
        if (node->visCtrl && node->visCtrl->instanceOf(&eMultiFloatCtrl::_TypeInfo))
            emptyUnplayed(static_cast<eMultiFloatCtrl*>(node->visCtrl.get()), flags, counter);
        if (node->instanceOf(&eTransform::_TypeInfo))
        {
            // Unlike the visibility controller above, a transform's controller is touched only
            // when it has exactly one child for each track.
            eCtrl<eSRP>* c = static_cast<eTransform*>(node)->srpCtrl.get();
            if (c && c->instanceOf(&eMultiSRPCtrl::_TypeInfo) &&
                static_cast<eMultiSRPCtrl*>(c)->children.count == flags.count)
                emptyUnplayed(static_cast<eMultiSRPCtrl*>(c), flags, counter);
        }
        return CONTINUE;
    }
};

struct KillSomeNodes : ActorAction
{
    using ActorAction::ActorAction;
    int action(eNode* node) override
    {
        if (foreignPivot(node))
            return SKIP;
        if (!node->instanceOf(&eTriMesh::_TypeInfo))
            return CONTINUE;
        // A mesh stays when the animation gadget calls it active or when a script property names
        // it. Removing a named one would leave the script without its node.
        if (trackOptimizer::isTriMeshActive(actor, node) || trackOptimizer::isNodeValue(actor, node))
            return CONTINUE;
        ++*counter;
        // Tells the traversal to take the node out of the tree.
        return DETACH;
    }
};

struct UnplugCtrls : ActorAction
{
    using ActorAction::ActorAction;

    // The first played child that is set, when every played child is that
    // object or equal to it; null otherwise.
    template <class M>
    typename M::ChildType* sharedChild(M* m)
    {
        typename M::ChildType* candidate = nullptr;
        for (int i = 0; i < m->children.count; ++i)
        {
            // Unplayed and empty slots do not count. With tracks 0 and 2 played and children A, B
            // and a third equal to A, the answer is A, whatever B is.
            if (!flags[i] || !m->children[i])
                continue;
            if (!candidate)
                candidate = m->children[i].get();
            else if (m->children[i].get() != candidate && !candidate->equals(m->children[i].get()))
                return nullptr;
        }
        return candidate;
    }

    int action(eNode* node) override
    {
        if (foreignPivot(node))
            return SKIP;
        if (node->visCtrl && node->visCtrl->instanceOf(&eMultiFloatCtrl::_TypeInfo))
        {
            eMultiFloatCtrl* m = static_cast<eMultiFloatCtrl*>(node->visCtrl.get());
            // With a different number of children the flags could not be matched to the slots, so
            // the controller is left alone.
            if (m->children.count == flags.count)
            {
                bool constant = true, first = true;
                float value = 0.0f;
                for (int i = 0; i < m->children.count && constant; ++i)
                {
                    if (!flags[i])
                        continue;
                    eCtrl<float>* c = m->children[i].get();
                    // A played track without a child has no known value, so the controller cannot
                    // be folded into a constant.
                    if (!c || c->isAnimated())
                    {
                        constant = false;
                        break;
                    }
                    // The child is not animated, so one sample at time 0 stands for its whole
                    // range.
                    const float v = c->getValue(0.0f);
                    // Later values are compared with the first, not with their neighbour, so small
                    // steps cannot add up: 0.5, 0.5008 and 0.5016 are not constant, as the last is
                    // 0.0016 from the first.
                    if (first)
                        value = v, first = false;
                    else if (std::fabs(v - value) > 0.001f)
                        constant = false;
                }
                // If first is still set, no played slot was seen and value means nothing.
                if (constant && !first)
                {
                    // The constant moves into the node itself, which then needs no controller.
                    // From 0.5 up the node is visible; a constant 0.3 hides it.
                    node->setAlpha(value);
                    node->setVisible(value >= 0.5f);
                    node->visCtrl = nullptr;
                    ++*counter;
                }
                else if (eCtrl<float>* shared = sharedChild(m))
                {
                    // The values do change, but the same way in the played tracks, so the one
                    // child can replace the multi controller.
                    node->visCtrl = shared;
                    ++*counter;
                }
            }
        }
        if (node->instanceOf(&eTransform::_TypeInfo))
        {
            eTransform* t = static_cast<eTransform*>(node);
            eCtrl<eSRP>* c = t->srpCtrl.get();
            if (c && c->instanceOf(&eMultiSRPCtrl::_TypeInfo) &&
                static_cast<eMultiSRPCtrl*>(c)->children.count == flags.count)
            {
                eMultiSRPCtrl* m = static_cast<eMultiSRPCtrl*>(c);
                bool constant = true, first = true;
                eSRP value;
                for (int i = 0; i < m->children.count; ++i)
                {
                    if (!flags[i])
                        continue;
                    eCtrl<eSRP>* k = m->children[i].get();
                    if (!k || k->isAnimated())
                    {
                        constant = false;
                        break;
                    }
                    const eSRP v = k->getValue(0.0f);
                    if (first)
                        value = v, first = false;
                    else if (!trackOptimizer::equals(v, value))
                    {
                        constant = false;
                        break;
                    }
                }
                if (constant && !first)
                {
                    // As with visibility, the fixed transform is stored in the node and the
                    // controller dropped.
                    t->setSRP(value);
                    t->srpCtrl = nullptr;
                    ++*counter;
                }
                else if (eCtrl<eSRP>* shared = sharedChild(m))
                {
                    t->srpCtrl = shared;
                    ++*counter;
                }
            }
        }
        return CONTINUE;
    }
};

// A rotation as an axis and an integer angle of 65536 units per turn.
void axisAngle(const eQuat& q, ePoint3& axis, int& angle)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (l > 0.000001f)
    {
        axis = ePoint3(q.x / l, q.y / l, q.z / l);
        // Rounding can push w slightly past 1 or -1, where acos gives no number.
        const float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
        // acos(w) is half the rotation angle, so the result is doubled: w = 0 gives 16384, then
        // 32768, which is half a turn.
        angle = int(uint32_t(eFloatToInt(std::acos(w) * 32768.0f / 3.14159265f)) * 2u);
    }
    else
    {
        // Without a rotation the axis is undefined. A fixed one makes two such rotations compare
        // as equal.
        axis = ePoint3(0, 0, 1);
        angle = 0;
    }
}

float distance(const ePoint3& a, const ePoint3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

// Track 0 counts as played whatever the states say, so even an actor without a script keeps it.
bool trackOptimizer::isTrackPlayed(Actor* actor, int track)
{
    // The animation gadget links each state to its track when it begins.
    return track == 0 || anyState(actor, [track](State* s) { return s->animTrack == track; });
}

bool trackOptimizer::isTriMeshActive(Actor* actor, eNode* mesh)
{
    // Only the first gadget is looked at; an animation gadget further down the list is not found.
    Gadget* first = actor->gadgets.length() > 0 ? actor->gadgets[0].get() : nullptr;
    // Without an animation gadget nothing says a mesh is unused.
    if (!first || !first->instanceOf(&Anim::_TypeInfo))
        return true;
    return static_cast<Anim*>(first)->isTriMeshActive(mesh);
}

bool trackOptimizer::isNodeValue(Actor* actor, eNode* node)
{
    // Property values are resolved for this actor, so the comparison is with its own nodes.
    return anyState(actor, [actor, node](State* s) {
        for (int i = 0; i < s->properties.length(); ++i)
            if (s->properties[i]->getKind() == PTYPE_NODE && s->properties[i]->getNodeValue(actor) == node)
                return true;
        return false;
    });
}

bool trackOptimizer::equals(const eSRP& a, const eSRP& b)
{
    // Both tolerances are absolute, so 0.1 is a coarse step for a small scale.
    if (distance(a.position, b.position) > 0.1f || std::fabs(a.scale - b.scale) > 0.1f)
        return false;
    ePoint3 axisA, axisB;
    int angleA, angleB;
    axisAngle(a.rotation, axisA, angleA);
    axisAngle(b.rotation, axisB, angleB);
    if (distance(axisA, axisB) > 0.1f)
        return false;
    // The 16-bit difference wraps at a full turn: angles 65535 and 0 differ by -1, not by 65535,
    // and pass as equal.
    const int16_t d = int16_t(uint16_t(uint32_t(angleA) - uint32_t(angleB)));
    return d >= -1 && d <= 1;
}

void trackOptimizer::Entry::process(eString removedName)
{
    if (actors.count == 0)
        return;
    Actor* first = actors[0];
    eAnimate* p0 = first->getAnimate();
    // Each actor is checked against the first one. The group flags go by track number, so a number
    // has to mean the same track in the whole group.
    for (int k = 1; k < actors.count; ++k)
    {
        Actor* other = actors[k];
        eAnimate* p = other->getAnimate();
        if (p->numTracks() != p0->numTracks())
            errorf("%s: [%s [%s] (%i) vs %s [%s] (%i)] numTracks does not match.", name.c_str(),
                   first->getFullName().c_str(), first->scriptPath.c_str(), p0->numTracks(),
                   other->getFullName().c_str(), other->scriptPath.c_str(), p->numTracks());
        for (int t = 0; t < p0->numTracks(); ++t)
        {
            eTrack* a = p0->tracks[t].get();
            eTrack* b = p->tracks[t].get();
            if (a->name != b->name)
                errorf("%s: [%s/%s vs %s/%s] track %i name does match.", name.c_str(), first->getFullName().c_str(),
                       a->name.c_str(), other->getFullName().c_str(), b->name.c_str(), t);
            if (a->interval.min != b->interval.min || a->interval.max != b->interval.max)
                errorf("%s: [%s/%s vs %s/%s] track %i inverval does match.", name.c_str(),
                       first->getFullName().c_str(), a->name.c_str(), other->getFullName().c_str(), b->name.c_str(),
                       t);
            if (a->loopType != b->loopType)
                errorf("%s: [%s/%s/%i vs %s/%s/%i] track %i looptype does match.", name.c_str(),
                       first->getFullName().c_str(), a->name.c_str(), int(a->loopType), other->getFullName().c_str(),
                       b->name.c_str(), int(b->loopType), t);
        }
    }

    // A track stays if at least one actor plays it. If one plays 0 and 2 and another 0 and 3 out
    // of five, only 1 and 4 are given up.
    Flags group;
    for (int t = 0; t < p0->numTracks(); ++t)
    {
        bool played = false;
        for (int k = 0; k < actors.count && !played; ++k)
            played = playedBy(actors[k], t);
        group.add(played);
    }
    for (int k = 0; k < actors.count; ++k)
    {
        Actor* a = actors[k];
        for (int t = 0; t < group.count; ++t)
            if (!group[t])
            {
                // The track is only renamed and keeps its place, so the numbers held by states and
                // controllers stay right. The count is for each actor: two tracks in two actors
                // make four.
                a->getAnimate()->tracks[t]->name = removedName;
                ++tracksRemoved;
            }
        KillSomeCtrls kill(group, &ctrlsEmptied, a);
        a->traverse(kill);
    }
    for (int k = 0; k < actors.count; ++k)
    {
        const Flags own = ownFlags(actors[k]);
        KillSomeNodes kill(own, &nodesRemoved, actors[k]);
        actors[k]->traverse(kill);
    }
    // Runs last, on the nodes still attached, and with the actor's own flags. A controller whose
    // slots 0 and 3 differ must keep both for the group, yet is constant in an actor that plays
    // only track 0.
    for (int k = 0; k < actors.count; ++k)
    {
        const Flags own = ownFlags(actors[k]);
        UnplugCtrls unplug(own, &ctrlsUnplugged, actors[k]);
        actors[k]->traverse(unplug);
    }
    // The entry's counters are added whole, so processing the same entry again would count its
    // earlier results twice.
    theStats[0] += ctrlsEmptied;
    theStats[1] += nodesRemoved;
    theStats[2] += tracksRemoved;
    theStats[3] += ctrlsUnplugged;
}

void trackOptimizer::processAllActors()
{
    // The totals are static, so they are cleared to make the log line cover this run alone.
    for (int& s : theStats)
        s = 0;
    for (int i = 0; i < theEntries.count; ++i)
        theEntries[i]->process("<removed>");
    // The list holds plain pointers, so the entries are deleted here before the list is emptied.
    for (int i = 0; i < theEntries.count; ++i)
        delete theEntries[i];
    theEntries.empty();
    logStream() << "trackOptimizer: " << theStats[2] << " tracks, " << theStats[0] << " ctrls, " << theStats[1]
                << " nodes, " << theStats[3] << " ctrls unplugged." << std::endl;
}
