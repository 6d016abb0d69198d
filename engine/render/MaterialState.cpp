/*
 * Builds, copies, archives and prints the four colours, the shininess and the A3D switch of a
 * lighting description. Both constructors raise the shared instance counter and the destructor
 * lowers it, so clones are counted too. Saving and loading run through the same function: the
 * archive's version decides which fields are in the stream, and a load fills in those an older
 * archive lacks.
 */
#include "engine/render/MaterialState.h"

#include "engine/core/Archive.h"
#include "engine/core/String.h"

#include <cstdint>
#include <ostream>

E_TYPE_IMPL(eMaterialState, eRefCounter, 0x1005, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eMaterialState::_InstanceCount = 0;

namespace
{
void serializeColour(eArchive& ar, ePoint4& c)
{
    ar << c.x << c.y << c.z << c.w;
}

std::ostream& printColour(std::ostream& os, const ePoint4& c)
{
    return os << "(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ")";
}
} // namespace

eMaterialState::eMaterialState()
    : ambient(0.5f, 0.5f, 0.5f, 1.0f), diffuse(0.5f, 0.5f, 0.5f, 1.0f), emissive(0, 0, 0, 1), specular(0, 0, 0, 1),
      shininess(1.0f), a3dEnabled(true)
{
    ++_InstanceCount;
}

eMaterialState::eMaterialState(eMaterialState& s, eCloner& cloner)
    : eRefCounter(s, cloner), ambient(s.ambient), diffuse(s.diffuse), emissive(s.emissive), specular(s.specular),
      shininess(s.shininess), a3dEnabled(s.a3dEnabled)
{
    ++_InstanceCount;
}

eMaterialState::~eMaterialState()
{
    --_InstanceCount;
}

eObject* eMaterialState::clone(eCloner& cloner)
{
    return new eMaterialState(*this, cloner);
}

// The order of the calls is the stream format, and diffuse goes before ambient, unlike the
// declarations. A version 115 load, for example, skips the base part, reads diffuse and ambient
// only to replace them, reads emissive, specular and shininess, and sets the switch to true.
void eMaterialState::serialize(eArchive& ar)
{
    const int v = ar.getVersion();
    const bool loading = ar.isLoading();
    if (v >= 116)
        eRefCounter::serialize(ar);
    serializeColour(ar, diffuse);
    serializeColour(ar, ambient);
    // The two reads above must still happen, since they move the archive past the stored values.
    if (loading && v < 116)
    {
        // Older exporters wrote meaningless values here.
        diffuse = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
        ambient = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
    }
    if (v >= 113)
    {
        serializeColour(ar, emissive);
        serializeColour(ar, specular);
    }
    else if (loading)
    {
        // These fallbacks differ from the constructor's values: w is 0 here, not 1, and a missing
        // shininess below becomes 0, not 1.
        emissive = ePoint4(0, 0, 0, 0);
        specular = ePoint4(0, 0, 0, 0);
    }
    if (v >= 114)
        ar << shininess;
    else if (loading)
        shininess = 0.0f;
    if (v >= 118)
        ar << a3dEnabled;
    else if (loading)
        a3dEnabled = true;
}

eString eMaterialState::toString()
{
    eString s;
    s.printf("MS: 0x%08llX: %sE:[%4.2f,%4.2f,%4.2f,%4.2f] A:[%4.2f,%4.2f,%4.2f,%4.2f] D:[%4.2f,%4.2f,%4.2f,%4.2f] "
             "S:[%4.2f,%4.2f,%4.2f,%4.2f]/%6.2f.",
             (unsigned long long)(uintptr_t)this, a3dEnabled ? "[A3D]" : "[---]", emissive.x, emissive.y, emissive.z,
             emissive.w, ambient.x, ambient.y, ambient.z, ambient.w, diffuse.x, diffuse.y, diffuse.z, diffuse.w,
             specular.x, specular.y, specular.z, specular.w, shininess);
    return s;
}

void eMaterialState::dump(std::ostream& os, int)
{
    printColour(os << "material ambient:  ", ambient) << std::endl;
    printColour(os << "material diffuse:  ", diffuse) << std::endl;
    printColour(os << "material specular: ", specular) << std::endl;
    printColour(os << "material emissive: ", emissive) << std::endl;
    os << "material shinines: " << shininess << std::endl;
}
