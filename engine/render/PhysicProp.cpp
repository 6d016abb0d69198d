/*
 * Turns a surface property into readable text and moves it to and from archives in two layouts.
 * From version 108 on, the three fields are stored one after another. Older archives pack them
 * into one 32-bit word holding only a table index, and SurfaceTypeDesc supplies the full surface
 * value on loading.
 */
#include "engine/render/PhysicProp.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"

// Old archives store positions in this table, so reordering entries would change what those files
// mean.
const ePhysicProp::SurfaceType ePhysicProp::SurfaceTypeDesc[27] = {
    {0x0, "NORMAL"},
    {0x1, "ICE"},
    {0x2, "CLIMB"},
    {0x3, "EARWALK"},
    {0x40000004, "SWAMP_FLOOR"},
    {0x40000005, "SWAMP_WALL"},
    {0x20000006, "HURT_GROUND"},
    {0x20000007, "HURT_OBJECT"},
    {0x40000008, "SWAMP_RAMP"},
    {0x30000009, "KILL_WATER"},
    {0x1000000a, "GIRAFFE_WATER"},
    {0xb, "ICE_JUMP"},
    {0x4000000c, "SWAMP_SLOW"},
    {0x2000000d, "HURT_LAVA"},
    {0x2000000e, "KILL_OBJECT"},
    {0x80000000, "DESTROYABLE"},
    {0x20000010, "HURT_NO_RESPONSE"},
    {0x40000011, "SWAMP_SPEED"},
    {0x12, "PRECIPICE"},
    {0x20000013, "KILL_LAVA"},
    {0x14, "MARQUISE"},
    {0x15, "NMESH_FAT"},
    {0x16, "NMESH_SLIM"},
    {0x17, "NMESH_B"},
    {0x18, "NMESH_C"},
    {0x19, "STAIRS"},
    {0, nullptr},
};

namespace
{
const int kNamedTypes = 26;
}

eString ePhysicProp::toName() const
{
    // An index past the table (only a hand-made value can have one) names
    // nothing rather than reading beyond it.
    const unsigned int index = surface & 0x0fffffff;
    eString s = eString("<") + (index < unsigned(kNamedTypes) ? SurfaceTypeDesc[index].name : "") + ">";
    // Surface 1 with sound 0x1000 gives "<ICE><WOOD>"; a sound not listed adds no tag.
    switch (sound)
    {
    case 0: s += "<GRASS>"; break;
    case 0x1000: s += "<WOOD>"; break;
    case 0x2000: s += "<METAL>"; break;
    case 0x4000: s += "<STONE>"; break;
    case 0x8000: s += "<SNOW>"; break;
    case 1: s += "<SAND>"; break;
    default: break;
    }
    return s;
}

eArchive& operator<<(eArchive& ar, ePhysicProp& p)
{
    if (ar.getVersion() >= 108)
    {
        ar << p.surface << p.flags << p.sound;
        return ar;
    }
    unsigned int w = 0;
    // Bits 0-23 take the surface index and bits 28-31 the top four sound bits; the category is
    // dropped, since the table can restore it.
    if (!ar.isLoading())
        w = (p.surface & 0xffffff) | (unsigned(p.sound & 0xf000) << 16);
    ar << w;
    if (ar.isLoading())
    {
        // Example: 0x42000009 gives sound 0x4000, kind 2 and so flags 0x10, and index 9, which the
        // table turns into 0x30000009, KILL_WATER. Any kind but 1 or 2 leaves the flags as they
        // were.
        p.sound = (unsigned short)((w >> 16) & 0xf000);
        const unsigned int kind = (w >> 24) & 0xf;
        if (kind == 1)
            p.flags = 0x40;
        else if (kind == 2)
            p.flags = 0x10;
        const unsigned int index = w & 0xffffff;
        if (index >= unsigned(kNamedTypes))
            warningf("ePhysicProp: unknown surface type %u in '%s'; taken as NORMAL.", index, ar.getName());
        p.surface = index < unsigned(kNamedTypes) ? ePhysicProp::SurfaceTypeDesc[index].value : 0;
    }
    return ar;
}
