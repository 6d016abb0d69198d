/*
 * Keeps a pool of electric arcs on an actor's bones and, for a limited time after activation,
 * launches ambient arcs, strikes pigeons and boars in reach and attacks the other players. begin
 * builds the pool and registers postUpdate with the application; restart gathers the bones the
 * arcs start from, so both must have run before activate has a visible effect. activate sets the
 * timer, and postUpdate then launches arcs until the timer runs low and lets those in flight play
 * out. The pool is split by index at NUM_AMBIENT, ambient arcs below it and strikes from it on.
 * Bone lists, cooldowns and attack clocks are addressed by player slot, ownSlot being the actor's.
 */
#include "game/fx/Shaft.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "game/fx/OneShaft.h"
#include "game/fx/ParticleEmiter.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <cctype>
#include <cmath>

E_TYPE_IMPL(eShaft, Gadget, 0xfa013235, TYPE_CLASS, &eShaft::handler, nullptr, 0)

eShaft::Hooks eShaft::_Hooks;

namespace
{
const float kLastFrames = 20.0f; // the end of a period fires nothing new
// A slot under attack can be fired at until its clock passes kBurst, then rests until the clock
// passes kBurstCycle and the cycle starts anew. With steps of 1 that is fire at 1 to 40, silence
// from 41, and a reset at 61.
const float kBurst = 40.0f;
const float kBurstCycle = 60.0f;

// "root-move" stands twice and so holds two of the seven places in a random draw. restart carries
// the lengths of both tables as the literals 7 and 2, which must change with them.
const char* const kManagerBones[] = {"+p_nadgar_end", "+l_nadgar_end", "+chicken", "root-move",
                                     "+wnyki",        "root-move",     "ogon5"};
const char* const kPlainBones[] = {"+prawy_silnik", "+lewy_silnik"};

// The upper clamp catches a draw that lands on count itself. With count 0 the result is -1, so the
// caller must rule out an empty list first, as randomBone does.
int randomIndex(int count)
{
    const int i = eFloatToInt(eRnd::ranf() * float(count));
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

ePoint3 positionOf(Actor* a)
{
    return a ? a->worldSRP.position : ePoint3(0.0f);
}

// The cast matters: isspace is undefined for negative char values, which letters outside ASCII can
// give. A string of nothing but spaces ends with from equal to to and comes back empty.
eString trim(const eString& s)
{
    const char* b = s.c_str();
    int from = 0, to = s.length();
    while (from < to && std::isspace(static_cast<unsigned char>(b[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(b[to - 1])))
        --to;
    return s.mid(from, to - from);
}

// The sphere query that finds the animals an active shaft strikes.
class eShaftEffectIA : public eSphereIsectAction
{
public:
    // The base is initialised before the members, so positionOf(owner) here reads the parameter
    // and not the member of the same name, which is not yet set.
    eShaftEffectIA(Actor* owner, float hurtRange, eArray<Actor*>* hits)
        : eSphereIsectAction(hurtRange, positionOf(owner)), owner(owner), hurtRange(hurtRange), hits(hits)
    {
    }
    // Geometry, meshes and plain nodes are passed over without a test; the choice of a victim is
    // made in processActor.
    int processGeo(eGeometry*) override { return GO_ON; }
    int processMesh(eTriMesh*) override { return GO_ON; }
    int processGroup(eGroup*) override { return GO_ON; }
    int processTransform(eTransform*) override { return GO_ON; }
    int processPivot(ePivot*) override { return GO_ON; }
    int processCylNode(eCylNode*) override { return GO_ON; }
    int processSphNode(eSphNode*) override { return GO_ON; }
    int processActor(ePivot* pivot) override
    {
        // A nonzero answer from the base class ends the matter here, before the actor is looked
        // at.
        if (int r = eIsectAction::processActor(pivot))
            return r;
        if (!pivot->instanceOf(&Actor::_TypeInfo))
            return GO_ON;
        Actor* a = static_cast<Actor*>(pivot);
        // Reach is measured between the two positions, not between bounds, so a large animal whose
        // edge is inside the range but whose position is outside is not hit.
        if ((a->worldSRP.position - positionOf(owner)).length() < hurtRange &&
            (a->isKindOf("Pigeon") || a->isKindOf("Boar")))
        {
            // The victim is told to die during the query itself, while the hit list serves the
            // caller to draw arcs afterwards. Without an owner the hit is still listed, but no
            // message goes out.
            hits->add(a);
            if (owner)
                owner->sendv(a, "dieByTheElectricity");
            return FINISHED;
        }
        return GO_ON;
    }

    Actor* owner;
    float hurtRange;
    eArray<Actor*>* hits;
};
} // namespace

// numLists at 0 is what makes the first restart gather the bones. The property defaults here are
// repeated in the handler's enumeration and have to be kept equal to it.
eShaft::eShaft()
    : hurtRange(300.0f), freeShaftRange(300.0f), shaftTime(400.0f), extraAlbox(nullptr),
      textureName("particle//textures//shaft.bmp"), isPotionShaft(false), numSegmentsSmallShaft(12),
      powerUpManagers{}, numLists(0), ownSlot(0), cooldown{}, attacking{}, attackTime{}, active(false), timer(-1.0f),
      spawnTimer(0.0f), group(nullptr), toTheSky(false), registered(false)
{
}

// A callback left registered would call into a destroyed object. The application may already be
// gone at shutdown, hence the second test.
eShaft::~eShaft()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

// Clamped to 0..MAX_SLOTS, so that loops over the slots stay inside the fixed per-slot arrays
// whatever the viewport count is.
int eShaft::slotCount() const
{
    const int n = theMPGame.numViewports;
    return n < 0 ? 0 : (n > MAX_SLOTS ? MAX_SLOTS : n);
}

void eShaft::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eScene* scene = eScene::current();
    const eString groupName = eString("shaftsGroup") + (a ? a->getName() : eString());
    // The group hangs in the scene under a name made from the actor's, not under the actor. A
    // second begin finds the group by that name and reuses it instead of adding another.
    eNode* found = scene ? scene->findNode(groupName) : nullptr;
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        group = static_cast<eGroup*>(found);
    else
    {
        group = new eGroup(groupName, nullptr);
        if (scene)
            group->attachTo(scene, -1);
    }
    eRef<eParticleEmiter> emitter = eOneShaft::loadEmitterTemplate();
    if (!extraAlbox)
        error("eShaft::extraAlbox not set up correctly ");
    eRef<eMaterial> material = eOneShaft::makeMaterial(textureName, false);
    shafts.empty();
    // The index decides the role for good: the first NUM_AMBIENT arcs take the configurable
    // segment count, the others 20. postUpdate and firstIdleStrike rely on the same split.
    for (int i = 0; i < NUM_SHAFTS; ++i)
    {
        eOneShaft* shaft = new eOneShaft();
        const bool ambient = i < NUM_AMBIENT;
        shaft->create(material.get(), emitter.get(), ambient ? numSegmentsSmallShaft : 20, group);
        if (ambient && isPotionShaft)
            shaft->setWidth(150.0f);
        shafts.add(eRef<eOneShaft>(shaft));
    }
    // The flag keeps a repeated begin from registering twice, which would age the timer twice a
    // frame.
    if (!registered && eApplication::_Current)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    // The group starts disabled; activate enables it, and postUpdate disables it again once the
    // effect is over.
    group->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
    for (int slot = 0; slot < MAX_SLOTS; ++slot)
    {
        Actor* player = slot < slotCount() ? theMPGame.getPlayer(slot) : nullptr;
        // The entry stays null for a slot without a player or when the hook is not installed; the
        // attack code tests for that before using it.
        powerUpManagers[slot] = player && _Hooks.findPowerUpManagerMP ? _Hooks.findPowerUpManagerMP(player) : nullptr;
    }
}

void eShaft::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    // Clearing the flag lets a later begin register again and keeps the destructor from removing
    // the callback a second time.
    registered = false;
}

// Splits the names at ';' and trims each one. For "a; b" the cut is at 1: "a" is looked up, the
// rest becomes " b" and is looked up as "b". The loop looks up a name before it tests for the end,
// so an empty string or a trailing ';' still causes a lookup of an empty name; restart therefore
// tests bonesToAttach first.
void eShaft::addBonesFromString(int list, eString names)
{
    if (list < 0 || list >= MAX_SLOTS)
        return;
    while (true)
    {
        const int cut = names.findChar(';');
        const eString name = trim(cut < 0 ? names : names.left(cut));
        eNode* bone = actor ? findNodeByNameAndType(actor, name, &eTransform::_TypeInfo) : nullptr;
        if (!bone)
            error("eTransform '%s' not found.", name.c_str());
        boneLists[list].add(static_cast<eTransform*>(bone));
        if (cut < 0)
            break;
        names = names.mid(cut + 1, names.length() - cut - 1);
    }
}

void eShaft::restart()
{
    // The lists are gathered once; later restarts keep them and reset just the clocks and the
    // arcs.
    if (numLists == 0)
    {
        const int slots = slotCount();
        const bool single = theMPGame.numPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN;
        if (!bonesToAttach.isEmpty() && single)
        {
            ownSlot = 0;
            numLists = 1;
            addBonesFromString(0, bonesToAttach);
        }
        else
        {
            // Every slot keeps a list, empty where the slot has no shaft:
            // attacks address the lists by slot.
            numLists = slots > 0 ? slots : 1;
            for (int slot = 0; slot < slots; ++slot)
            {
                Actor* player = theMPGame.getPlayer(slot);
                if (!player)
                    continue;
                if (!bonesToAttach.isEmpty())
                {
                    // A player who carries no shaft gadget is skipped and his list stays empty.
                    // randomBone then returns null for that slot and no arc is drawn to it.
                    const int index = findGadgetIndex(player, &eShaft::_TypeInfo);
                    if (index < 0)
                        continue;
                    if (player == actor)
                        ownSlot = slot;
                    addBonesFromString(slot, static_cast<eShaft*>(player->gadgets[index].get())->bonesToAttach);
                }
                else
                {
                    if (player == actor)
                        ownSlot = slot;
                    Actor* first = theMPGame.getPlayer(0);
                    // Player 0 alone decides which bone table is used, and the choice holds for
                    // every slot.
                    const bool manager = first && _Hooks.findPowerUpManagerMP && _Hooks.findPowerUpManagerMP(first);
                    const char* const* names = manager ? kManagerBones : kPlainBones;
                    const int count = manager ? 7 : 2;
                    for (int k = 0; k < count; ++k)
                    {
                        eNode* bone = findNodeByNameAndType(player, eString(names[k]), &eTransform::_TypeInfo);
                        if (!bone)
                            error("eTransform '%s' not found.", names[k]);
                        boneLists[slot].add(static_cast<eTransform*>(bone));
                    }
                }
            }
        }
    }
    for (int i = 0; i < MAX_SLOTS; ++i)
    {
        attacking[i] = false;
        attackTime[i] = 0.0f;
        cooldown[i] = 0.0f;
    }
    // The group is not touched here: the next postUpdate sees the inactive state and disables it.
    active = false;
    timer = -1.0f;
    for (int i = 0; i < shafts.count; ++i)
        shafts[i]->restart();
    hits.count = 0;
}

// Calling this while already active starts the full time over. The cooldowns begin at 0 and a
// strike on a player needs one below 0, so the first such strike comes at the earliest one update
// later.
void eShaft::activate(bool sky)
{
    toTheSky = sky;
    active = true;
    timer = shaftTime;
    for (int i = 0; i < MAX_SLOTS; ++i)
    {
        attacking[i] = false;
        attackTime[i] = 0.0f;
        cooldown[i] = 0.0f;
    }
    if (group)
        group->setEnable(true);
    if (actor)
        sendv(actor, "shaftActive");
    spawnTimer = 0.0f;
}

void eShaft::deactivate()
{
    if (!active)
        return;
    // Shortens the timer instead of stopping at once: postUpdate launches only above kLastFrames,
    // so nothing new starts while arcs in flight run on. A timer at 250 drops to 20; one already
    // at 12 stays at 12.
    timer = std::fmin(timer, kLastFrames);
    if (actor)
        sendv(actor, "shaftInactive");
}

// Null means the list is empty or the slot is out of range; callers drop the arc in that case.
eTransform* eShaft::randomBone(int list)
{
    if (list < 0 || list >= MAX_SLOTS || boneLists[list].count == 0)
        return nullptr;
    return boneLists[list][randomIndex(boneLists[list].count)];
}

// Null when every strike arc is busy. The caller then goes without an arc for this update; nothing
// is queued.
eOneShaft* eShaft::firstIdleStrike()
{
    for (int i = NUM_AMBIENT; i < shafts.count; ++i)
        if (shafts[i]->isIdle())
            return shafts[i];
    return nullptr;
}

// Looks for a wall an arc can reach from one of the actor's bones. On failure start and end may
// already be filled in, and the potion mode of postUpdate uses that start even when the result is
// false.
bool eShaft::calculateTracePoints(eTransform** start, ePoint3& end)
{
    eArray<eTransform*>& own = boneLists[ownSlot];
    if (own.count == 0)
    {
        *start = nullptr;
        return false;
    }
    int b = eFloatToInt(2.0f * eRnd::ranf());
    // The draw aims at the first two bones of the list; the clamp makes it work for a list of one,
    // where a draw of 1 becomes 0.
    b = b < 0 ? 0 : (b >= own.count ? own.count - 1 : b);
    *start = own[b];
    const float r1 = eRnd::ranf(), r2 = eRnd::ranf(), r3 = eRnd::ranf();
    const ePoint3 dir = ePoint3(r3 - 0.5f, r2 - 0.5f, r1 - 0.5f).normalize();
    end = positionOf(actor) + dir * freeShaftRange;
    const ePoint3 from = (*start)->worldSRP.position;
    // The end is placed around the actor's position but the trace starts at the bone, so the
    // length differs from freeShaftRange and has to be measured.
    const float length = (end - from).length();
    eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr;
    if (!box)
        return false;
    eClosestDistanceTracer tracer(0x38);
    const float dist = tracer.perform(box, from, end);
    // Refuses walls closer than 100 and traces that ran their full length, meaning nothing was
    // met. With a length of 300, a distance of 80 or 299.5 fails and 200 passes.
    if (dist < 100.0f || std::fabs(dist - length) < 1.0f)
        return false;
    // The end stops 16 short of the wall: a hit at 200 gives an arc end 184 from the bone.
    end = from + (end - from).normalize() * (dist - 16.0f);
    return true;
}

// The fallback when no wall is found: it traces nothing and ends 150 from the actor in a random
// direction, so it fails only for an empty bone list.
bool eShaft::calculateShortShaft(eTransform** start, ePoint3& end)
{
    eArray<eTransform*>& own = boneLists[ownSlot];
    if (own.count == 0)
    {
        *start = nullptr;
        return false;
    }
    int b = eFloatToInt(2.0f * eRnd::ranf());
    b = b < 0 ? 0 : (b >= own.count ? own.count - 1 : b);
    *start = own[b];
    const float r1 = eRnd::ranf(), r2 = eRnd::ranf(), r3 = eRnd::ranf();
    end = positionOf(actor) + ePoint3(r3 - 0.5f, r2 - 0.5f, r1 - 0.5f).normalize() * 150.0f;
    return true;
}

// Line of sight between points 64 above both positions. The way counts as clear when the trace
// comes within 1 of the full distance; without a player or a collision box the answer is no.
bool eShaft::checkForTarget(int slot)
{
    Actor* player = slot < slotCount() ? theMPGame.getPlayer(slot) : nullptr;
    eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr;
    if (!player || !box)
        return false;
    const ePoint3 from = positionOf(actor) + ePoint3(0.0f, 0.0f, 64.0f);
    const ePoint3 to = player->worldSRP.position + ePoint3(0.0f, 0.0f, 64.0f);
    eClosestDistanceTracer tracer(0x38);
    const float dist = tracer.perform(box, from, to);
    return std::fabs(dist - (to - from).length()) < 1.0f;
}

void eShaft::postUpdate()
{
    // The group is disabled here, one update after the timer ran out, because that update returns
    // early with active just cleared.
    if (!active)
    {
        if (group && group->isEnabled())
            group->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
        return;
    }
    eScene* scene = eScene::current();
    const float dt = scene ? scene->anim.getDelta() : 0.0f;
    timer -= dt;
    if (timer < 0.0f)
    {
        if (actor)
            sendv(actor, "shaftInactive");
        active = false;
        return;
    }
    if (timer > kLastFrames)
    {
        const ePoint3 here = positionOf(actor);
        // Ambient arcs.
        for (int i = 0; i < NUM_AMBIENT && i < shafts.count; ++i)
        {
            eOneShaft* shaft = shafts[i];
            if (!shaft->isIdle())
                continue;
            eTransform* start = nullptr;
            ePoint3 end(0.0f);
            // Called in every mode, since it also picks the start bone. Whether a wall was found
            // matters only to the ordinary mode below.
            bool found = calculateTracePoints(&start, end);
            spawnTimer += dt;
            if (toTheSky)
            {
                // spawnTimer is shared by the ambient arcs, so one launch makes the others wait
                // again.
                if (spawnTimer > 40.0f && boneLists[0].count > 0)
                {
                    start = boneLists[0][0];
                    // The far end lies on a ring 256 to 768 from the actor and 1000 above it. With
                    // L at 512 and no turn it is the actor's position plus (0, 512, 1000).
                    const float L = 256.0f + 512.0f * eRnd::ranf();
                    const int code = eFloatToInt(eRnd::ranf() * 65536.0f);
                    const eQuat turn(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), code, true));
                    const ePoint3 v = turn * ePoint3(0.0f, L, 0.0f);
                    end = here + ePoint3(v.x, v.y, 1000.0f);
                    shaft->setStartPoint(start);
                    shaft->setEndPoint(end);
                    shaft->setTimeOut(2.0f + 2.0f * eRnd::ranf());
                    shaft->setBlendFactor(0.4f);
                    shaft->invertAxis(true);
                    shaft->setTimeScale(1.0f);
                    shaft->setRadius(100.0f);
                    shaft->setWidth(50.0f);
                    spawnTimer = 0.0f;
                }
            }
            else if (isPotionShaft)
            {
                // The first arc runs from a bone to a point that turns with the actor; the others
                // rise 500 straight up from the actor itself. There is no waiting time: an idle
                // arc is launched again at once.
                if (i == 0)
                {
                    const eQuat rot = actor ? actor->worldSRP.rotation : eQuat::identityQuat;
                    end = here + rot * ePoint3(-500.0f, 0.0f, 500.0f);
                }
                else
                {
                    end = here + ePoint3(0.0f, 0.0f, 500.0f);
                    start = actor;
                }
                if (start)
                {
                    // Sky mode narrows these same arcs to 50, so the width is set again on each
                    // launch.
                    shaft->setWidth(150.0f);
                    shaft->setRadius(50.0f);
                    shaft->setStartPoint(start);
                    shaft->setEndPoint(end);
                    shaft->setBlendFactor(0.9f);
                    shaft->setTimeOut(15.0f + 6.0f * eRnd::ranf());
                    shaft->invertAxis(true);
                }
                spawnTimer = 0.0f;
            }
            else
            {
                // An arc with a wall to reach goes out at once; the short one has to wait until
                // spawnTimer passes 15.
                if (!found)
                {
                    spawnTimer += dt;
                    if (spawnTimer > 15.0f)
                        found = calculateShortShaft(&start, end);
                }
                if (found && start)
                {
                    shaft->setStartPoint(start);
                    shaft->setEndPoint(end);
                    shaft->setTimeOut(6.0f + 6.0f * eRnd::ranf());
                    spawnTimer = 0.0f;
                }
            }
        }

        // Strikes on animals in reach.
        hits.count = 0;
        // The query fills hits and sends the death messages as it goes. Without a collision box no
        // animal is struck.
        if (eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr)
        {
            eShaftEffectIA query(actor, hurtRange, &hits);
            query.setNotifier(actor);
            query.visitAll = 1;
            query.iterateColliders(box);
        }
        for (int h = 0; h < hits.count; ++h)
        {
            eOneShaft* shaft = firstIdleStrike();
            eTransform* bone = randomBone(ownSlot);
            // The animal has already been dealt with in the query, so a missing arc or bone costs
            // only the picture.
            if (!shaft || !bone)
                continue;
            shaft->setStartPoint(bone);
            shaft->setEndXForm(hits[h]);
            shaft->setTimeOut(5.0f + 4.0f * eRnd::ranf());
        }

        // Attacks on other players.
        const int slots = slotCount();
        for (int i = 0; i < slots; ++i)
        {
            Actor* player = theMPGame.getPlayer(i);
            // Passes over the actor's own slot, absent or disabled players, and a player the hook
            // reports as paired with this actor.
            if (i == ownSlot || !player || !player->isEnabled() ||
                (_Hooks.isActorPair && actor && _Hooks.isActorPair(actor, player)))
                continue;
            // An attack that has begun goes on after the player leaves the range, until its cycle
            // is over.
            if (!((player->worldSRP.position - here).length() < hurtRange || attacking[i]))
                continue;
            attackTime[i] += dt;
            if (attackTime[i] > kBurst)
                continue;
            if (!checkForTarget(i))
                continue;
            eOneShaft* shaft = cooldown[i] < 0.0f ? firstIdleStrike() : nullptr;
            if (shaft)
            {
                // About seven strikes in ten join a bone of the actor to one of the player; the
                // rest leap from the player's bone to a point within 150 of him on each axis.
                if (eRnd::ranf() < 0.7f)
                {
                    eTransform* from = randomBone(ownSlot);
                    eTransform* to = randomBone(i);
                    const float frames = 3.0f + 3.0f * eRnd::ranf();
                    if (from && to)
                    {
                        shaft->setStartPoint(from);
                        shaft->setEndXForm(to);
                        shaft->setTimeOut(frames);
                    }
                    // The cooldown sinks on while no strike is made. Starting from 0 again keeps a
                    // long pause from paying for a rapid series: at -10 a draw of 0.5 gives 1.1,
                    // not -8.9. At -1.5 it gives -0.4, so another strike may follow in the next
                    // update.
                    if (cooldown[i] < -2.0f)
                        cooldown[i] = 0.0f;
                    cooldown[i] += 2.2f * eRnd::ranf();
                }
                else
                {
                    eTransform* from = randomBone(i);
                    const float r1 = eRnd::ranf(), r2 = eRnd::ranf(), r3 = eRnd::ranf();
                    const ePoint3 to = player->worldSRP.position +
                                       ePoint3((r3 - 0.5f) * 300.0f, (r2 - 0.5f) * 300.0f, (r1 - 0.5f) * 300.0f);
                    const float frames = 7.0f + 5.0f * eRnd::ranf();
                    if (from)
                    {
                        shaft->setStartPoint(from);
                        shaft->setEndPoint(to);
                        shaft->setTimeOut(frames);
                    }
                    cooldown[i] = 0.0f;
                }
            }
            // Sent once per cycle, on the first update with a clear line, even if no arc was free
            // to show it.
            if (!attacking[i])
            {
                sendv(player, "shaftTouching");
                if (actor)
                    sendv(actor, "shaftAttack");
                if (powerUpManagers[i] && _Hooks.setLastTouchSender)
                    _Hooks.setLastTouchSender(powerUpManagers[i], actor);
                attacking[i] = true;
            }
        }
        // Cooldowns run for every slot in use, including players out of reach.
        for (int i = 0; i < slots; ++i)
        {
            cooldown[i] -= dt;
            if (attacking[i] && attackTime[i] > kBurstCycle)
            {
                attacking[i] = false;
                attackTime[i] = 0.0f;
            }
        }
    }
    // Runs in the last frames too, where nothing new is launched, so that arcs in flight can
    // finish.
    for (int i = 0; i < shafts.count; ++i)
        shafts[i]->update(dt);
}

int eShaft::handler(eObject* self, eMsg* msg)
{
    // The enumeration is answered before self is tested and does not use it; the commands below
    // need an object.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumStatus("shaftTouching", nullptr);
        e->enumAutoFProp3("hurtRange", E_OFFSETOF(eShaft, hurtRange), 300.0f);
        e->enumAutoFProp3("freeShaftRange", E_OFFSETOF(eShaft, freeShaftRange), 300.0f);
        e->enumAutoFProp3("shaftTime", E_OFFSETOF(eShaft, shaftTime), 400.0f);
        e->enumAutoGProp3("extraAlbox", E_OFFSETOF(eShaft, extraAlbox), &eExtraAlbox::_TypeInfo);
        e->enumAutoSProp3("bonesToAttach", E_OFFSETOF(eShaft, bonesToAttach), "");
        e->enumAutoSProp3("textureName", E_OFFSETOF(eShaft, textureName), "particle//textures//shaft.bmp");
        e->enumAutoBProp3("isPotionShaft", E_OFFSETOF(eShaft, isPotionShaft), false);
        e->enumAutoIProp3("numSegmentsSmallShaft", E_OFFSETOF(eShaft, numSegmentsSmallShaft), 12);
        e->enumMsg("activate", nullptr);
        e->enumMsg("activateRandomShaftsToTheSky", nullptr);
        e->enumMsg("deactivate", nullptr);
        e->enumEvent("shaftActive", nullptr);
        e->enumEvent("shaftInactive", nullptr);
        e->enumEvent("shaftAttack", nullptr);
    }
    else if (self)
    {
        eShaft* g = static_cast<eShaft*>(self);
        if (msg->equals("activate"))
        {
            g->activate(false);
            return 1;
        }
        if (msg->equals("activateRandomShaftsToTheSky"))
        {
            g->activate(true);
            return 1;
        }
        if (msg->equals("deactivate"))
        {
            g->deactivate();
            return 1;
        }
    }
    // Enumeration and unknown messages go on to the base class, whose own handler thus sees them
    // too; the three commands have returned 1 before this point.
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
