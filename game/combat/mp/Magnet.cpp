/*
 * Drives a hero's magnet from one measured value, the free distance ahead. Each update traces that
 * distance and bends a chain of bones by it; while the hero's magnet is active it also limits how
 * far medals, weapons and other players' coins are affected. begin prepares what update relies on:
 * the power-up managers by player slot, the hero's own slot and the bones with their controllers.
 * A multiplayer client only bends the chain.
 */
#include "game/combat/mp/Magnet.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/anim/Animate.h"
#include "engine/anim/ExtraPosMultiCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <cstdio>

E_TYPE_IMPL(eMagnet, Gadget, 0xfa013121, TYPE_CLASS, eMagnet::handler, nullptr, 0)

namespace
{
// The longest distance traced, and also the answer when there is no box to trace in.
const float kReach = 700.0f;
const float kCone = 30.0f;
const float kCoinWait = 5.0f;

// The kinds of weapon the magnet disarms on its way.
const char* const kDisarmed[] = {"Mine", "Skorpion", "AutoMissile", "BombaRzucana", "PowerGlove"};
} // namespace

// Medals and the listed weapons inside the owner's cone give GO_ON, and a weapon is first sent
// "dissarm". Everything else gives FINISHED.
int eMagnetIA::processActor(ePivot* pivot)
{
    if (eSphereIsectAction::processActor(pivot))
        return FINISHED;
    if (!pivot->instanceOf(&Actor::_TypeInfo))
        return FINISHED;
    Actor* a = static_cast<Actor*>(pivot);
    if (!checkIfActorInCone(owner, a, kCone, nullptr, -1.0f))
        return FINISHED;
    if (a->isKindOf("Medal"))
        return GO_ON;
    for (const char* kind : kDisarmed)
        if (a->isKindOf(kind))
        {
            eMsg m{eString("dissarm")};
            a->send(a, &m);
            return GO_ON;
        }
    return FINISHED;
}

eMagnet::eMagnet() : managers{}, ownSlot(-1), coinTimer(0.0f), extraAlbox(nullptr), eggsFactory(nullptr) {}

eMagnet::~eMagnet()
{
    boneControllers.empty();
    bones.empty();
}

int eMagnet::handler(eObject* o, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoGProp3("extraAlbox", E_OFFSETOF(eMagnet, extraAlbox), &eExtraAlbox::_TypeInfo);
        e->enumAutoGProp3("eggsFactory", E_OFFSETOF(eMagnet, eggsFactory), &eEggsFactory::_TypeInfo);
    }
    return eObject::handler(o, msg);
}

void eMagnet::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!extraAlbox)
        error("prop .extraAlbox not configured.");
    if (!eggsFactory)
        error("prop .eggsFactory not configured.");
    // Slots are filled anew at each begin, so no manager from an earlier run is kept.
    ownSlot = -1;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        managers[i] = nullptr;
    for (int i = 0; i < theMPGame.numViewports && i < MAX_PLAYERS; ++i)
    {
        Actor* p = theMPGame.getPlayer(i);
        if (!p)
            continue;
        const int k = findGadgetIndex(p, &ePowerUpManagerMP::_TypeInfo);
        if (k < 0)
            error("Cannot find ePowerUpManagerMP gadget in hero %s", p->getName().c_str());
        managers[i] = static_cast<ePowerUpManagerMP*>(p->gadgets[k].get());
        if (p == actor)
            ownSlot = i;
    }
    // The magnet has to belong to one of the players, because update asks the manager in its own
    // slot whether the magnet is active.
    if (ownSlot < 0)
        error("Fatal error !");

    // The visual: the bones of the factory's last egg.
    Actor* visual = eggsFactory->numLoaded() > 0 ? eggsFactory->getIthEgg(eggsFactory->numLoaded() - 1) : nullptr;
    if (!visual)
        error("prop .eggsFactory holds no eggs: the magnet's chain is its last egg.");
    // Emptied so that a second begin does not append another chain to the first.
    boneControllers.empty();
    bones.empty();
    for (int i = 0; i < NUM_BONES; ++i)
    {
        char name[32];
        if (i == 0)
            std::snprintf(name, sizeof name, "+Traba");
        else
            std::snprintf(name, sizeof name, "+BoneTraba1_%.2d", i);
        // The first bone is "+Traba"; the others carry a two-digit number, so i = 3 looks for
        // "+BoneTraba1_03".
        eNode* n = visual->findNode(eString(name));
        if (!n || !n->instanceOf(&eTransform::_TypeInfo))
            error("Cannot find xfrom %s!", name);
        eTransform* bone = static_cast<eTransform*>(n);
        eExtraPosMultiCtrl* c = nullptr;
        attachMultiPosController(&bone, &c);
        if (c)
        {
            c->scaleMode = false;
            c->offset = ePoint3(0.0f);
        }
        bones.add(bone);
        // Added even when null, so that a bone and its controller share an index, which bend
        // depends on.
        boneControllers.add(c);
    }
}

// Traced from 64 above the actor along its local -y, so an obstacle 200 ahead shortens the
// magnet's reach to about 200.
float eMagnet::freeDistance()
{
    eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr;
    if (!actor || !box)
        return kReach;
    const ePoint3 from = actor->worldSRP.position + ePoint3(0.0f, 0.0f, 64.0f);
    const ePoint3 to = from + actor->worldSRP.rotation * ePoint3(0.0f, -kReach, 0.0f);
    eClosestDistanceTracer trace(0x38);
    return trace.perform(box, from, to);
}

// The nearer the obstacle, the more the chain contracts toward bone 0. At d 350, u is 0.5 and t
// 0.25, so the scale is 0.85. At 700 the offsets are zero; at 0 all bones meet at bone 0 with
// scale 0.4.
void eMagnet::bend(float d)
{
    const float u = d < kReach ? 1.0f - d / kReach : 0.0f;
    const float t = u * u;
    const int n = bones.length();
    eArray<ePoint3> rest;
    for (int j = 0; j < n; ++j)
    {
        // The world position already contains the offset of the last update. Taking it off gives
        // the resting place; otherwise the bend would build up from frame to frame.
        const ePoint3 off = boneControllers[j] ? boneControllers[j]->offset : ePoint3(0.0f);
        rest.add(bones[j]->worldSRP.position - off);
    }
    ePoint3 previous(0.0f); // bone 0 stays where its animation puts it
    for (int k = 0; k + 1 < n; ++k)
    {
        const ePoint3 next = (rest[k] + previous - rest[k + 1]) * t;
        if (eExtraPosMultiCtrl* c = boneControllers[k + 1])
        {
            c->offset = next;
            c->scaleFactor = 1.0f - 0.6f * t;
        }
        previous = next;
    }
}

// The search sphere has the free distance as its radius, and eMagnetIA then narrows it to the
// cone.
void eMagnet::pullMedalsAndWeapons(float d)
{
    eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr;
    if (!box)
        return;
    eMagnetIA q(actor);
    q.radius = d;
    q.centre = actor->worldSRP.position;
    q.setNotifier(actor);
    q.testAllPrimitives = 1;
    q.iterateColliders(box);
}

void eMagnet::takeCoins(float d, float dt)
{
    // Counts down only while the magnet is active, since update does not get here otherwise.
    // Stopping at exactly 0 makes the comparison below reliable.
    coinTimer -= dt;
    if (coinTimer < 0.0f)
        coinTimer = 0.0f;
    if (coinTimer != 0.0f)
        return;
    const ePoint3 me = actor->worldSRP.position;
    for (int i = 0; i < theMPGame.numViewports && i < MAX_PLAYERS; ++i)
    {
        Actor* p = theMPGame.getPlayer(i);
        ePowerUpManagerMP* m = managers[i];
        if (!p || p == actor || !m || !p->isEnabled())
            continue;
        if (!((p->worldSRP.position - me).length() < d) || !checkIfActorInCone(actor, p, kCone, nullptr, -1.0f))
            continue;
        // Set inside the loop, so each player in reach loses a coin in the same pass before the
        // wait begins.
        coinTimer = kCoinWait;
        ePoint3 n = me - p->worldSRP.position;
        n.z = 0.0f;
        n = n.normalize();
        // The coin flies level toward the magnet and upward: from a player at (100, 0, 0) to a
        // magnet at the origin it gets (-14, 0, 16.1).
        m->throwOneCoin(ePoint3(14.0f * n.x, 14.0f * n.y, 16.1f));
        if (m->getEnergy() > 0)
        {
            m->setLastTouchSender(actor);
            eMsg take{eString("magnetTakeEnergy")};
            send(p, &take);
            eMsg give{eString("magnetGiveEnergy")};
            send(actor, &give);
            // The loop goes on using actor, so it is tested again after the messages, whose
            // handling may have cleared it.
            if (!actor)
                return;
        }
    }
}

void eMagnet::update(eAnimate* clock)
{
    if (!actor)
        return;
    const float d = freeDistance();
    // Comes before the client and activity tests, so the chain reacts to obstacles on every
    // machine, even with the magnet off.
    bend(d);
    if (theMPGame.isMPClient())
        return;
    ePowerUpManagerMP* mine = ownSlot >= 0 && ownSlot < MAX_PLAYERS ? managers[ownSlot] : nullptr;
    if (!mine || !mine->isMagnetActive())
        return;
    pullMedalsAndWeapons(d);
    if (!actor)
        return;
    // Without a clock the step is 0 and the coin wait stands still.
    takeCoins(d, clock ? clock->getDelta() : 0.0f);
}
