/*
 * Broadcasts a configured message to nearby actors by running a collision query for its side
 * effect. The message updateAllObjectsAround reaches the handler, which calls the method of that
 * name; this builds a cylinder query on the stack and iterates the colliders. The query's
 * processActor does the sending, so all messages have gone out when the call returns.
 */
#include "game/combat/melee/GenericIsectAction.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eGenericIsectAction, Gadget, 0xF002B213, TYPE_CLASS, &eGenericIsectAction::handler, nullptr, 0)

namespace
{
// The cylinder query of one call: only actors pass its filters, and an
// actor of the kind hears the message before its shape is tested (the
// outcome of that test is not used).
class eGenericCylinderIA : public eCylinderIsectAction
{
public:
    eGenericCylinderIA(float r, float h, const ePoint3& c, const eString* kind, const eString* message)
        : eCylinderIsectAction(r, h, c), actorKind(kind), actorMessage(message)
    {
    }
    // Each of these overrides replaces the base class's shape test with an immediate answer, which
    // leaves processActor as the only one that does work.
    int processGeo(eGeometry*) override { return FINISHED; }
    int processMesh(eTriMesh*) override { return FINISHED; }
    int processGroup(eGroup*) override { return FINISHED; }
    int processTransform(eTransform*) override { return FINISHED; }
    int processPivot(ePivot*) override { return FINISHED; }
    int processCylNode(eCylNode*) override { return FINISHED; }
    int processSphNode(eSphNode*) override { return FINISHED; }
    int processActor(ePivot* node) override
    {
        // The base filters come first; a non-zero answer from them is passed on and the actor
        // hears nothing.
        if (int r = eIsectAction::processActor(node))
            return r;
        if (!node->instanceOf(&Actor::_TypeInfo))
            return FINISHED;
        Actor* a = static_cast<Actor*>(node);
        // The script is tested before the kind, so an actor without one is passed over and
        // isKindOf is not asked.
        if (!a->getScript() || !a->isKindOf(actorKind->c_str()))
            return FINISHED;
        // A fresh message for each receiver, so a handler that alters it cannot affect the next
        // actor. The receiver is also the sender, so it does not learn from the message which
        // actor ran the query.
        eMsg m(*actorMessage);
        a->send(a, &m);
        return GO_ON;
    }

private:
    // Borrowed from the gadget, not copied. That holds because the query lives only inside
    // updateAllObjectsAround, while the gadget must outlive the call.
    const eString* actorKind;
    const eString* actorMessage;
};
} // namespace

eGenericIsectAction::eGenericIsectAction() : r(0.0f), h(0.0f) {}
eGenericIsectAction::~eGenericIsectAction() = default;

int eGenericIsectAction::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("actorKind", E_OFFSETOF(eGenericIsectAction, actorKind), "");
            e->enumAutoSProp3("actorMessage", E_OFFSETOF(eGenericIsectAction, actorMessage), "");
            // The registered defaults are 80 and 120, while the constructor sets both sizes to 0.
            e->enumAutoFProp3("r", E_OFFSETOF(eGenericIsectAction, r), 80.0f);
            e->enumAutoFProp3("h", E_OFFSETOF(eGenericIsectAction, h), 120.0f);
            e->enumMsg("updateAllObjectsAround", nullptr);
        }
        return eObject::handler(self, msg);
    }
    // self is tested here because the cast and the call need an object; a null self goes on to the
    // base handler.
    if (self && msg->equals("updateAllObjectsAround"))
    {
        static_cast<eGenericIsectAction*>(static_cast<Gadget*>(self))->updateAllObjectsAround();
        return 1;
    }
    return eObject::handler(self, msg);
}

void eGenericIsectAction::updateAllObjectsAround()
{
    if (!actor || !actor->getALBox())
        return;
    // Centred on the actor's position at the time of the call, with the current r and h, so
    // changed properties take effect at the next message.
    eGenericCylinderIA query(r, h, actor->getPos(), &actorKind, &actorMessage);
    query.visitAll = 1;
    query.setNotifier(actor);
    // Runs the whole query, so visitAll and the notifier have to be set before it. Receivers
    // handle their message while the iteration is still under way.
    query.iterateColliders(actor->getALBox());
}
