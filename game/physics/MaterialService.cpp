/*
 * Keeps one word of flags per surface type; each lookup by surface word goes through indexOf,
 * which turns whatever word it is given into a slot from 0 to 26.
 */
#include "game/physics/MaterialService.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"

bool eMaterialService::_WarnedBadIndex = false;

eMaterialService::eMaterialService() : _flags{}, _current(nullptr) {}

int eMaterialService::indexOf(unsigned int surfaceWord)
{
    // The family bits are the top four and are masked off first, so HURT_OBJECT, 0x20000007, lands
    // in slot 7.
    const unsigned int index = surfaceWord & INDEX_MASK;
    if (index < unsigned(NUM_SURFACE_TYPES))
        return int(index);
    if (!_WarnedBadIndex)
    {
        _WarnedBadIndex = true;
        warningf("surface type %u of a material is not known; taken as NORMAL", index);
    }
    return 0;
}

void eMaterialService::clearMaterials()
{
    for (int& f : _flags)
        f &= ~TOUCHED;
}

bool eMaterialService::ifTouchMaterial(int surfaceWord) const
{
    return (flagsOf(unsigned(surfaceWord)) & TOUCHED) != 0;
}

bool eMaterialService::ifAnyHurtObjectFound() const
{
    return ifTouchMaterial(int(HURT_OBJECT)) || ifTouchMaterial(int(HURT_GROUND));
}

void eMaterialService::setCurrentMaterial(eMaterial* m)
{
    // The pointer leads into the material itself, not to a copy, so it must not be used after that
    // material is gone.
    _current = m ? &m->physicProp : &_default;
}

void eMaterialService::setIfCheckMaterial(int surfaceWord, bool check)
{
    int& f = _flags[indexOf(unsigned(surfaceWord))];
    f = check ? (f & ~NO_CHECK) : (f | NO_CHECK);
}

void eMaterialService::setIfTraceMaterial(int surfaceWord, bool trace)
{
    int& f = _flags[indexOf(unsigned(surfaceWord))];
    f = trace ? (f & ~NO_TRACE) : (f | NO_TRACE);
}

void eMaterialService::enableCurrMatFlag(int flag)
{
    _flags[indexOf(currentWord())] |= flag;
}
