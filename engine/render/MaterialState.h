// eMaterialState: the lighting description of a material: ambient, diffuse,
// emissive and specular colours, a shininess and the switch that says whether
// the scene's lights light it ("A3D"). Several materials may share one. The
// draw context reads only the switch; the colours are stored, archived,
// cloned and printed.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Point.h"

#include <iosfwd>

class eMaterialState : public eRefCounter
{
    E_TYPE(eMaterialState)
public:
    static int _InstanceCount;

    eMaterialState();
    eMaterialState(eMaterialState& source, eCloner& cloner);
    ~eMaterialState() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    eString toString() override;
    virtual void dump(std::ostream& os, int depth);

    void setA3DEnabled(bool on) { a3dEnabled = on; }
    bool isA3DEnabled() const { return a3dEnabled; }

    ePoint4 ambient;
    ePoint4 diffuse;
    ePoint4 emissive;
    ePoint4 specular;
    float shininess;
    bool a3dEnabled;
};

extern unsigned int eMaterialState_ClassID;
