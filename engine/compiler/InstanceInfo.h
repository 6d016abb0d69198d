// InstanceInfo: one named gadget, node or field visible in a compiler scope.
#pragma once

#include "engine/core/String.h"
#include "engine/compiler/FeatureList.h"

class ExtType;
class StxNode;

struct InstanceInfo
{
    eString name;
    ExtType* type = nullptr;
    FeatureKind kind = FK_FIELD; // one of FK_GADGET to FK_FIELD
    int index = 0;               // field position, gadget slot, node index or global slot
    bool overridden = false;
    bool own = true; // declared by the script being compiled

    // The property propName of this instance's class, when instName is absent
    // or names this instance; null otherwise or when it is no property.
    Feature* findProp(StxNode* instName, StxNode* propName) const;
    // Lists the class's properties when instName is absent or names this instance.
    void searchNameAndDumpProp(StxNode* instName) const;
};
