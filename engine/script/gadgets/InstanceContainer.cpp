/*
 * Registers an abstract gadget type whose messages go to eObject::handler.
 */
#include "engine/script/gadgets/InstanceContainer.h"

E_TYPE_IMPL(eInstanceContainer, Gadget, 0x018BA2D0, TYPE_ABSTRACT, eObject::handler, nullptr, 0)
