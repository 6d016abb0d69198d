// ePhysicProp: the physical property of a material's surface: a surface type
// (a category nibble in bits 28-31 over an index into the table of named
// types), a sound material and a flag word. Stored with the material in
// scene archives.
#pragma once

#include "engine/core/String.h"

class eArchive;

class ePhysicProp
{
public:
    struct SurfaceType
    {
        unsigned int value;
        const char* name;
    };
    // 26 named types and an end entry {0, null}.
    static const SurfaceType SurfaceTypeDesc[27];

    // "<" surface name ">", then the sound material's tag when it has one.
    eString toName() const;

    unsigned int surface = 0;
    unsigned short sound = 0;
    unsigned short flags = 0;
};

eArchive& operator<<(eArchive& ar, ePhysicProp& p);
