/*
 * Gathers an actor's triangle meshes at begin, gives the editable ones a modifier, and lets that
 * modifier rewrite vertex positions as the geo set is evaluated. setUp has to come first: it fills
 * three parallel tables indexed by vertex, and evalState computes from those and not from the
 * current positions, so displacement does not build up between evaluations. A new modifier has
 * zero powers and so holds the rest pose until restart copies the gadget's properties into it; a
 * changed property likewise waits for the next restart.
 */
#include "game/gadgets/attach/WindEffect.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eWindEffect, Gadget, 0x26c01c4, TYPE_CLASS, eWindEffect::handler, nullptr, 0)

namespace
{
constexpr float kPi = 3.14159265358979f;

class CollectMeshes : public eTraverseAction
{
public:
    explicit CollectMeshes(eArray<eTriMesh*>& out) : out(out) {}
    int action(eNode* node) override
    {
        if (node->instanceOf(&eTriMesh::_TypeInfo))
            out.add(static_cast<eTriMesh*>(node));
        return CONTINUE;
    }

private:
    eArray<eTriMesh*>& out;
};
} // namespace

// ---------------------------------------------------------------------------
// The modifier

eWindEffectModifier::eWindEffectModifier()
    : _maxZ(0.0f), _minZ(0.0f), _time(0.0f), _horizontalPower(0.0f), _verticalPower(0.0f), _sidePower(0.0f),
      _minimalDisturbance(0.0f), _speed(0.0f), _verticalShift(0.0f), _horizontalShift(0.0f), _height(0.0f),
      _geoSet(nullptr)
{
}

eWindEffectModifier::~eWindEffectModifier() = default;

bool eWindEffectModifier::canEdit(const eGeoSet* g)
{
    // setUp indexes the three arrays up to numVerts, so each has to hold at least that many
    // entries; longer ones are accepted.
    return g && g->getVertexDataFormat() == 0 && g->pointArray && g->normalArray && g->colorArray &&
           g->pointArray->count >= g->numVerts && g->normalArray->count >= g->numVerts &&
           g->colorArray->count >= g->numVerts;
}

void eWindEffectModifier::setUp(eTriMesh* mesh)
{
    _time = 0.0f;
    mesh->setModifier(this);
    eGeoSet* g = mesh->getGeoSet();
    _geoSet = g;
    // The tables are cleared before the early return, so a geo set that can't be edited leaves
    // them empty and a repeated set-up does not append to old entries.
    _restPositions.empty();
    _weights.empty();
    _phases.empty();
    _maxZ = _minZ = _height = 0.0f;
    if (!canEdit(g) || g->numVerts <= 0)
        return;
    const ePoint3* p = g->pointArray->items;
    const int n = g->numVerts;

    // The longer horizontal extent decides the wave's axis.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 1; i < n; ++i)
    {
        if (p[i].x < p[minX].x)
            minX = i;
        if (p[i].x > p[maxX].x)
            maxX = i;
        if (p[i].y < p[minY].y)
            minY = i;
        if (p[i].y > p[maxY].y)
            maxY = i;
    }
    const bool alongX = (p[maxX].x - p[minX].x) > (p[maxY].y - p[minY].y);
    const ePoint3 A = alongX ? p[minX] : p[minY];
    const ePoint3 B = alongX ? p[maxX] : p[maxY];
    // Far off to one side of A->B, so the phase grows steadily along it.
    const float ox = -10.0f * (B.y - A.y), oy = 10.0f * (B.x - A.x);

    eRGBAColor* c = g->colorArray->items;
    _maxZ = _minZ = p[0].z;
    for (int i = 0; i < n; ++i)
    {
        _restPositions.add(ePoint4(p[i].x, p[i].y, p[i].z, 1.0f));
        // The weight has to be read before alpha is overwritten with 255; afterwards the painted
        // value lives only in _weights. An alpha of 51 gives 0.2.
        _weights.add(float(c[i].a) / 255.0f);
        c[i].a = 255;
        float dx = p[i].x - ox, dy = p[i].y - oy;
        // An exact zero becomes 1, so atan2 never gets two zeros. With A at (0, 0) and B at (10,
        // 0) the centre is (0, 100): the vertex at A gives atan2(1, -100), about 3.13, and the one
        // at B atan2(10, -100), about 3.04, hence phases near 25.1 and 24.3.
        if (dx == 0.0f)
            dx = 1.0f;
        if (dy == 0.0f)
            dy = 1.0f;
        float angle = std::atan2(dx, dy);
        if (angle < 0.0f)
            angle += 2.0f * kPi;
        _phases.add(8.0f * angle);
        if (p[i].z > _maxZ)
            _maxZ = p[i].z;
        if (p[i].z < _minZ)
            _minZ = p[i].z;
    }
    _height = _maxZ - _minZ;
}

void eWindEffectModifier::evalState(eGeoSet* g)
{
    // The tables describe the geo set of the set-up; another one (swapped in
    // since) is left as it is.
    if (g != _geoSet || !canEdit(g))
        return;
    int n = g->numVerts;
    // A vertex count that has grown since the set-up is cut to the table length; the extra
    // vertices keep their positions.
    if (n > _restPositions.length())
        n = _restPositions.length();
    ePoint3* pos = g->pointArray->items;
    const ePoint3* nrm = g->normalArray->items;
    const float m = _minimalDisturbance;
    // A flat mesh has height 0; dividing by 1 instead gives rel = 0 where 0 / 0 would give NaN.
    const float h = _height != 0.0f ? _height : 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const ePoint4& r = _restPositions[i];
        const float w = _weights[i];
        const float arg = _horizontalShift * _phases[i] + _time * _speed;
        // rel is 0 at the top of the rest pose and -1 at its bottom, so the bottom runs half a
        // wave behind the top.
        const float rel = (r.z - _maxZ) / h;
        // The factor swings between 2m - 1 and 1. With m = 0.7 that is 0.4 to 1, so the push
        // varies in strength but keeps its direction.
        const float a1 = m + (1.0f - m) * std::sin(0.05f * arg + kPi * rel);
        const float a2 = m + (1.0f - m) * std::sin(0.03f * arg + kPi * rel);
        const float push = _horizontalPower * w * a1;
        // The displacement is subtracted, so a positive power pushes against the normal: power
        // 200, weight 1 and a sine of 0 with m = 0.7 give 140 units.
        pos[i].x = r.x - nrm[i].x * push;
        pos[i].y = r.y - nrm[i].y * push;
        pos[i].z = r.z - nrm[i].z * push - _verticalPower * w * a2;
    }
    eScene* s = eScene::current();
    // Set after the loop, so the positions just written used the time stored by the evaluation
    // before, or 0 right after the set-up. Without a scene the time is 0.
    _time = 2.0f * (s ? s->anim.getOuterTime() : 0.0f);
}

// ---------------------------------------------------------------------------
// The gadget

eWindEffect::eWindEffect()
    : horizontalDeformationPower(200.0f), verticalDeformationPower(15.0f), sideDeformationPower(15.0f),
      minimalDisturbance(0.7f), deformationSpeed(1.0f), verticalShift(3.0f), horizontalShift(3.0f)
{
}

eWindEffect::~eWindEffect() = default;

int eWindEffect::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("horizontalDeformationPower", E_OFFSETOF(eWindEffect, horizontalDeformationPower), 200.0f);
        e->enumAutoFProp3("verticalDeformationPower", E_OFFSETOF(eWindEffect, verticalDeformationPower), 15.0f);
        e->enumAutoFProp3("sideDeformationPower", E_OFFSETOF(eWindEffect, sideDeformationPower), 15.0f);
        e->enumAutoFProp3("minimalDisturbance", E_OFFSETOF(eWindEffect, minimalDisturbance), 0.7f);
        e->enumAutoFProp3("deformationSpeed", E_OFFSETOF(eWindEffect, deformationSpeed), 1.0f);
        e->enumAutoFProp3("verticalShift", E_OFFSETOF(eWindEffect, verticalShift), 3.0f);
        e->enumAutoFProp3("horizontalShift", E_OFFSETOF(eWindEffect, horizontalShift), 3.0f);
    }
    return Gadget::handler(self, msg);
}

void eWindEffect::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (theGlobalSettings.isPS2OrSim())
    {
        dprintf("INFO: no eWindEffect on PS2OrSim...\n");
        return;
    }
    eArray<eTriMesh*> meshes;
    if (a)
    {
        CollectMeshes collect(meshes);
        a->traverse(collect);
    }
    if (meshes.length() == 0)
        errorf("eWindEffect in actor %s couldn't find any trimesh !", a ? a->name.c_str() : "");
    for (eTriMesh* mesh : meshes)
    {
        if (!eWindEffectModifier::canEdit(mesh->getGeoSet()))
        {
            cerrorf("WARNING: eWindEffect tri mesh found %s, but has unsupported vertex format", mesh->name.c_str());
            continue;
        }
        if (theGlobalSettings.isDebugFX())
            dprintf("INFO: eWindEffect tri mesh found %s\n", mesh->name.c_str());
        eRef<eWindEffectModifier> m(new eWindEffectModifier());
        _modifiers.add(m);
        m->setUp(mesh);
    }
}

void eWindEffect::restart()
{
    Gadget::restart();
    for (eRef<eWindEffectModifier>& m : _modifiers)
    {
        m->_horizontalPower = horizontalDeformationPower;
        m->_verticalPower = verticalDeformationPower;
        m->_sidePower = sideDeformationPower;
        m->_minimalDisturbance = minimalDisturbance;
        m->_speed = deformationSpeed;
        m->_verticalShift = verticalShift;
        // The factor is applied to the copy only, so repeated restarts do not compound it: 3
        // reaches the modifier as 3000 each time.
        m->_horizontalShift = horizontalShift * 1000.0f;
    }
}

void eWindEffect::end(Actor* a, State* s)
{
    _modifiers.empty();
    Gadget::end(a, s);
}
