// InstanceInfo: one named gadget, node or field visible in a compiler scope.
#pragma once

#include "core/String.h"
#include "script/compiler/FeatureList.h"

class ExtType;

struct InstanceInfo
{
    eString name;
    ExtType* type = nullptr;
    FeatureKind kind = FK_FIELD; // one of FK_GADGET to FK_FIELD
    int index = 0;               // field position, gadget slot, node index or global slot
    bool overridden = false;
    bool own = true; // declared by the script being compiled
};
