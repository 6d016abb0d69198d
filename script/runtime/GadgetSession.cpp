// The gadgets' part in an actor's session: each declared gadget begins with
// its actor and the state that declares it, restarts with it and ends with
// it. A gadget shared by the actors of one script begins once.
#include "core/Gadget.h"
#include "script/runtime/Actor.h"
#include "script/runtime/Script.h"

namespace {
// Calls fn(gadget, declaring state) once for every gadget slot the actor's
// states declare, in state order; a state's own declarations come before
// those of the states it overrides.
template <class Fn>
void forEachDeclaredGadget(Actor* actor, Fn&& fn)
{
    Script* script = actor->script;
    eArray<Gadget*> seen;
    for (int i = 0; i < script->states.length(); ++i)
        for (State* s = script->states[i]; s; s = s->getInherited())
            for (const GadgetDesc& d : s->gadgets)
            {
                if (d.index < 0 || d.index >= actor->gadgets.length())
                    continue;
                Gadget* g = actor->gadgets[d.index];
                if (!g || seen.find(g) >= 0)
                    continue;
                seen.add(g);
                fn(g, script->states[i]);
            }
}
} // namespace

void beginActorGadgets(Actor* actor)
{
    forEachDeclaredGadget(actor, [actor](Gadget* g, State* s) {
        if (!g->getActor())
            g->begin(actor, s);
    });
}

void restartActorGadgets(Actor* actor)
{
    forEachDeclaredGadget(actor, [actor](Gadget* g, State*) {
        if (g->getActor() == actor)
            g->restart();
    });
}

void endActorGadgets(Actor* actor)
{
    forEachDeclaredGadget(actor, [actor](Gadget* g, State* s) {
        if (g->getActor() == actor)
            g->end(actor, s);
    });
}
