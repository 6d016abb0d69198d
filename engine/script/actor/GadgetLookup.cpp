// The gadget base lives in the core; what it needs of actors and their state
// trees is installed here.
#include "engine/core/Gadget.h"

#include "engine/core/Log.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

namespace {

void describeActor(Actor* actor, eString& name, eString& path)
{
    name = actor->getFullName();
    path = actor->scriptPath;
}

// The gadget's own declarations first, then those its state inherits, then
// those of the enclosing states.
Gadget* findGadget(Gadget* self, State* start, const eTypeInfo* type)
{
    Actor* actor = self->actor;
    Script* script = actor->script;
    for (State* search = start; search; search = search->getOwner(script))
        for (State* s = search; s; s = s->getInherited())
            for (const GadgetDesc& d : s->gadgets)
            {
                if (d.index < 0 || d.index >= actor->gadgets.length())
                    continue;
                Gadget* g = actor->gadgets[d.index];
                if (!g || !g->instanceOf(type))
                    continue;
                if (!g->actor)
                    errorf("Gadget not initialized correctly. Check hierarchy! State: %s. Gadget: %s.",
                           start->getFullName(script).c_str(), type->getName());
                return g;
            }
    return nullptr;
}

eNode* actorNode(Actor* actor)
{
    return actor;
}

eString scriptName(Actor* actor)
{
    return actor->getScript() ? actor->getScript()->getName() : eString();
}

} // namespace

void installGadgetLookup()
{
    Gadget::_Hooks.describeActor = &describeActor;
    Gadget::_Hooks.findGadget = &findGadget;
    Gadget::_Hooks.actorNode = &actorNode;
    Gadget::_Hooks.scriptName = &scriptName;
}
