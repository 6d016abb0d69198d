/*
 * Holds the dimensions of two collision shapes and derives their bounds from them. For the stacked
 * shape, an edit runs from beginEdit through setOffset and setRH to endEdit, which turns the
 * stored heights into slice bottoms and rebuilds the box. Until endEdit the bottoms and the box
 * may still describe the earlier dimensions. The cylinder has no edit cycle: its box comes
 * straight from radius and height.
 */
#include "game/physics/HShape.h"

#include <cmath>

E_TYPE_IMPL(eHShape, eGeometry, 0xccccc1, TYPE_CLASS, &eGeometry::handler, nullptr, 0)
E_TYPE_IMPL(eSCylinder, eGeometry, 0xccccc0, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// eHShape

eHShape::eHShape()
    : heights{0.0f, 0.0f, 0.0f, 0.0f}, radii{0.0f, 0.0f, 0.0f, 0.0f}, sliceBottoms{0.0f, 0.0f, 0.0f},
      sliceCount(-1), editing(0), maxRadius(-1.0f)
{
    flags |= D1;
}

eHShape::eHShape(eHShape& source, eCloner& cloner)
    : eGeometry(source, cloner), sliceCount(source.sliceCount), editing(source.editing),
      maxRadius(source.maxRadius)
{
    for (int i = 0; i < 4; ++i)
    {
        heights[i] = source.heights[i];
        radii[i] = source.radii[i];
    }
    for (int i = 0; i < 3; ++i)
        sliceBottoms[i] = source.sliceBottoms[i];
}

eHShape::~eHShape() = default;

eObject* eHShape::clone(eCloner& cloner)
{
    return new eHShape(*this, cloner);
}

// Opens an edit without clearing the old dimensions, so a caller may change one slice and keep the
// others. The maximum radius is kept too.
void eHShape::beginEdit()
{
    editing = 1;
    sliceCount = 3;
}

void eHShape::setOffset(float offset, float radius)
{
    heights[0] = offset;
    radii[0] = radius;
    sliceBottoms[0] = offset;
    // The maximum only grows: after radii of 40 and then 30 it is still 40, and the box stays that
    // wide.
    if (radius > maxRadius)
        maxRadius = radius;
}

// Sets the height of a slice and the radius at its top; the radius at its bottom is the top radius
// of the slice beneath, or the one given to setOffset for slice 0. Index 0 of both arrays belongs
// to the offset, hence the + 1. A slice outside 0 to 2 is ignored.
void eHShape::setRH(int slice, float radius, float height)
{
    if (slice < 0 || slice > 2)
        return;
    heights[slice + 1] = height;
    radii[slice + 1] = radius;
    if (radius > maxRadius)
        maxRadius = radius;
}

void eHShape::endEdit()
{
    editing = 0;
    flags |= BOX_DIRTY;
    recomputeBoxBound();
    // Each bottom is the sum of the heights before it. With an offset of 10 and slices of 20, 50
    // and 30, the bottoms are 10, 30 and 80, and the top is at 110.
    float bottom = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        bottom += heights[i];
        sliceBottoms[i] = bottom;
    }
}

void eHShape::recomputeBoxBound()
{
    const float R = maxRadius;
    // The box starts at the offset, not at the feet, and has a margin of 2 on all sides. An offset
    // of 10, a top of 110 and a radius of 40 give z from 8 to 112 and x and y from -42 to 42.
    boxBound = eBox3(ePoint3(-R - 2.0f, -R - 2.0f, heights[0] - 2.0f), ePoint3(R + 2.0f, R + 2.0f, totalH() + 2.0f));
}

void eHShape::recomputeSphBound()
{
    // The absolute value keeps the radius from going negative when a negative offset outweighs the
    // slice heights.
    sphBound = eSphere(ePoint3(0.0f), std::fabs(totalH()));
}

// ---------------------------------------------------------------------------
// eSCylinder

eSCylinder::eSCylinder() : radius(0.0f), height(0.0f)
{
    flags |= D1;
}

eSCylinder::eSCylinder(eSCylinder& source, eCloner& cloner)
    : eGeometry(source, cloner), radius(source.radius), height(source.height)
{
}

eSCylinder::~eSCylinder() = default;

eObject* eSCylinder::clone(eCloner& cloner)
{
    return new eSCylinder(*this, cloner);
}

void eSCylinder::recomputeBoxBound()
{
    // The origin is at the centre of the base, and no margin is added, unlike the box of eHShape.
    boxBound = eBox3(ePoint3(-radius, -radius, 0.0f), ePoint3(radius, radius, height));
}
