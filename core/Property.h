// Reflected property descriptors: one per published member of a class, in the
// class's type record.
#pragma once

#include "core/String.h"

class eObject;
class eAttribute;

enum ePropKind : int
{
    PROP_NONE = 0,
    PROP_FIELD = 2,
    PROP_INPUT = 3,
    PROP_OUTPUT = 4
};

typedef void (eObject::*ePropMethod)();

struct ePropDesc
{
    int kind;
    int type;
    int offset;
    eString name;
    const void* typeArg;
    ePropMethod method;
    eAttribute* attribute;

    ePropDesc() : kind(PROP_NONE), type(0), offset(0), typeArg(nullptr), method(nullptr), attribute(nullptr) {}

    // The name without one leading '_'.
    eString getDisplayName() const;
};
