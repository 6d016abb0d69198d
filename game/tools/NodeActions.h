// theNodeActions: a global gadget through which scripts detach the nodes
// they collected in an array and switch a node's per-frame update.
#pragma once

#include "engine/core/Gadget.h"

class eNode;

class eNodeActions : public Gadget
{
    E_TYPE(eNodeActions)
    E_HANDLER(eNodeActions)
public:
    eNodeActions();

    // An array of references: every element leaves the array and its node
    // leaves its parent; the array ends empty. Anything else: nothing.
    void detach(eRefCounter* objects);
    // The node's updatable flag; a null node does nothing.
    void setUpdatable(eNode* node, bool on);
};

extern eNodeActions theNodeActions;
extern unsigned int eNodeActions_ClassID;
