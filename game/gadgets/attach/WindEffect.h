// eWindEffect: makes the triangle meshes of an actor sway in the wind. At
// begin every suitable mesh of the actor gets an eWindEffectModifier; the
// gadget itself does nothing per frame apart from handing its properties to
// the modifiers at each restart.
//
// eWindEffectModifier keeps each vertex's rest position, a weight painted in
// the vertex alpha (0 holds the vertex still, 255 gives the full amplitude)
// and a phase that grows around a centre set off to one side of the mesh's
// longer horizontal extent. Whenever the renderer evaluates the mesh it
// rewrites the geo set's position array: every vertex moves along its normal
// and downwards by two sine waves that travel over the mesh. It edits only
// the plain arrays (positions, normals, colours), never packed vertex data,
// and only the geo set it was set up with.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class eTriMesh;

class eWindEffectModifier : public eModifier
{
public:
    eWindEffectModifier();
    ~eWindEffectModifier() override;

    // Takes the mesh's current vertices as the rest pose and becomes the
    // mesh's modifier.
    void setUp(eTriMesh* mesh);
    void evalState(eGeoSet* g) override;
    // Whether the modifier can edit this geo set's vertices.
    static bool canEdit(const eGeoSet* g);

    float _maxZ, _minZ;
    eArray<ePoint4> _restPositions;
    eArray<float> _weights;
    eArray<float> _phases;
    float _time;
    float _horizontalPower, _verticalPower, _sidePower, _minimalDisturbance, _speed, _verticalShift,
        _horizontalShift;
    float _height;

private:
    const eGeoSet* _geoSet; // the one set up; compared, never read
};

class eWindEffect : public Gadget
{
    E_TYPE(eWindEffect)
    E_HANDLER(eWindEffect)
public:
    eWindEffect();
    ~eWindEffect() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;

    eArray<eRef<eWindEffectModifier>> _modifiers;
    float horizontalDeformationPower;
    float verticalDeformationPower;
    float sideDeformationPower;
    float minimalDisturbance;
    float deformationSpeed;
    float verticalShift;
    float horizontalShift;
};

extern unsigned int eWindEffect_ClassID;
