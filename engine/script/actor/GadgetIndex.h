// findGadgetIndex: where a gadget sits in its actor's gadget array, for the
// gadgets that keep an index rather than a pointer (a replicated call, a
// projectile factory's egg gadget). Both forms answer -1 for a null actor
// and for a gadget the actor does not hold.
#pragma once

class Actor;
class Gadget;
struct eTypeInfo;

// The first gadget that is an instance of type (its subclasses match).
int findGadgetIndex(Actor* actor, const eTypeInfo* type);
// The gadget itself, compared by address.
int findGadgetIndex(Actor* actor, Gadget* gadget);
