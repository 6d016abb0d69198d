/*
 * Two shapes described by plain numbers, a cylinder and a sphere, that the intersection query can
 * meet. Each node passes itself to the query's entry for its class, and works out its box and
 * sphere bounds in local space from its radius and height. Bounds are stored results: after a
 * change of size they stay as they were until the recompute methods run again.
 */
#include "engine/scene/CylNode.h"

#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/render/Material.h"

#include <cmath>
#include <ostream>

E_TYPE_IMPL(eCylNode, eGeometry, 0x0101F34A, TYPE_CLASS, &eGeometry::handler, nullptr, 0)
E_TYPE_IMPL(eSphNode, eGeometry, 0x0101F34B, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

namespace {

// Assigns only on a real change, so setting the material already held leaves its reference alone.
// A null m clears the field.
void replaceMaterial(eRef<eMaterial>& field, eMaterial* m)
{
    if (field.get() != m)
        field = m;
}

// The third line of a dump: the material's own, or a note of its absence.
void dumpMaterial(std::ostream& os, eMaterial* m, int indent)
{
    if (m)
        m->dump(os, indent + 4);
    else
        os << eString(' ', indent + 4) << " NULL material " << std::endl;
}

} // namespace

// ---------------------------------------------------------------------------
// eCylNode

eCylNode::eCylNode() : radius(0.0f), height(0.0f)
{
    // The pass is fixed here; setMaterial does not touch the flags.
    flags |= D3;
}

eCylNode::eCylNode(eCylNode& source, eCloner& cloner)
    : eGeometry(source, cloner), radius(source.radius), height(source.height)
{
}

eCylNode::~eCylNode() = default;

eObject* eCylNode::clone(eCloner& cloner)
{
    return new eCylNode(*this, cloner);
}

// The base record comes first, then radius, then height; this order is the archive layout.
void eCylNode::serialize(eArchive& ar)
{
    eGeometry::serialize(ar);
    ar.swap4(&radius);
    ar.swap4(&height);
}

void eCylNode::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "+ CylNode" << toString() << std::endl;
    os << eString(' ', indent + 1) << "radius : " << radius << " height : " << height << std::endl;
    dumpMaterial(os, material, indent);
}

int eCylNode::isect(eIsectAction& action)
{
    return action.isectCylNode(this);
}

void eCylNode::setMaterial(eMaterial* m)
{
    replaceMaterial(material, m);
}

// The base lies at z = 0, not the centre: radius 2 and height 6 give (-2, -2, 0) to (2, 2, 6).
void eCylNode::recomputeBoxBound()
{
    boxBound = eBox3(ePoint3(-radius, -radius, 0.0f), ePoint3(radius, radius, height));
}

void eCylNode::recomputeSphBound()
{
    // The sphere through the box's corners; the root is taken in double
    // precision.
    const float sum = 2.0f * radius * radius + height * height * 0.25f;
    // With radius 2 and height 6, sum is 8 + 9 = 17, so the sphere has radius about 4.12 round (0,
    // 0, 3).
    sphBound = eSphere(ePoint3(0.0f, 0.0f, height * 0.5f), float(std::sqrt(double(sum))));
}

// ---------------------------------------------------------------------------
// eSphNode

eSphNode::eSphNode() : radius(0.0f)
{
    flags |= D3;
}

eSphNode::eSphNode(eSphNode& source, eCloner& cloner) : eGeometry(source, cloner), radius(source.radius) {}

eSphNode::~eSphNode() = default;

eObject* eSphNode::clone(eCloner& cloner)
{
    return new eSphNode(*this, cloner);
}

void eSphNode::serialize(eArchive& ar)
{
    eGeometry::serialize(ar);
    ar.swap4(&radius);
}

void eSphNode::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "+ SphNode" << toString() << std::endl;
    os << eString(' ', indent + 1) << "radius : " << radius << std::endl;
    dumpMaterial(os, material, indent);
}

int eSphNode::isect(eIsectAction& action)
{
    return action.isectSphNode(this);
}

void eSphNode::setMaterial(eMaterial* m)
{
    replaceMaterial(material, m);
}

void eSphNode::recomputeBoxBound()
{
    boxBound = eBox3(ePoint3(-radius), ePoint3(radius));
}

// Here the bound is the shape itself, not a sphere through the box's corners.
void eSphNode::recomputeSphBound()
{
    sphBound = eSphere(ePoint3(0.0f), radius);
}
