// eMaterialService: the per-query table of surface types that a character's
// collision query carries. One flag word per surface type says whether the
// type is left out of the shape test or out of the vertical trace, and
// whether the query touched it; the service also holds the physical record
// of the geometry being visited.
//
// The owner sets the exclusions once (they persist); the touched bits are
// cleared at the start of every query and read after it. Surface words come
// from material data: an index beyond the table is taken as NORMAL, with one
// warning per run, so that a damaged material can never reach past the
// table.
#pragma once

#include "engine/render/PhysicProp.h"

class eMaterial;

class eMaterialService
{
public:
    enum : int
    {
        NUM_SURFACE_TYPES = 27,
        TOUCHED = 0x1,
        NO_TRACE = 0x10000000, // excluded from the vertical trace
        NO_CHECK = 0x20000000  // excluded from the shape test
    };
    // Surface words and family bits the queries test.
    enum : unsigned int
    {
        INDEX_MASK = 0x0FFFFFFFu,
        WATER = 0x10000000u,
        HARMFUL = 0x20000000u,
        SWAMP = 0x40000000u,
        DESTROYABLE = 0x80000000u,
        NORMAL = 0x0u,
        ICE = 0x1u,
        SWAMP_FLOOR = 0x40000004u,
        HURT_GROUND = 0x20000006u,
        HURT_OBJECT = 0x20000007u,
        HURT_LAVA = 0x2000000du,
        HURT_NO_RESPONSE = 0x20000010u,
        PRECIPICE = 0x12u
    };

    eMaterialService();
    eMaterialService(const eMaterialService&) = delete;
    eMaterialService& operator=(const eMaterialService&) = delete;

    // Clears every touched bit; the exclusions stay.
    void clearMaterials();
    bool ifTouchMaterial(int surfaceWord) const;
    // HURT_OBJECT or HURT_GROUND was touched.
    bool ifAnyHurtObjectFound() const;
    // The record of the geometry being visited (its surface word first);
    // null until a material was set.
    const ePhysicProp* getCurrentMaterial() const { return _current; }
    // The material's record, or the default NORMAL record without one.
    void setCurrentMaterial(eMaterial* m);
    void setIfCheckMaterial(int surfaceWord, bool check);
    void setIfTraceMaterial(int surfaceWord, bool trace);
    // ORs flag into the current surface type's word.
    void enableCurrMatFlag(int flag);

    // The flag word of a surface word's type.
    int flagsOf(unsigned int surfaceWord) const { return _flags[indexOf(surfaceWord)]; }
    // The current surface word (NORMAL before any material was set).
    unsigned int currentWord() const { return _current ? _current->surface : 0u; }
    bool isCurrentChecked() const { return (flagsOf(currentWord()) & NO_CHECK) == 0; }
    bool isCurrentTraced() const { return (flagsOf(currentWord()) & NO_TRACE) == 0; }
    bool isCurrentExcludedFromBoth() const
    {
        return (flagsOf(currentWord()) & (NO_CHECK | NO_TRACE)) == (NO_CHECK | NO_TRACE);
    }

    // The table index of a surface word; an index beyond the table is NORMAL
    // (0) and warned about once per run.
    static int indexOf(unsigned int surfaceWord);
    // The bad-index warning has been written.
    static bool _WarnedBadIndex;

private:
    int _flags[NUM_SURFACE_TYPES];
    const ePhysicProp* _current;
    ePhysicProp _default;
};
