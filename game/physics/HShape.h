// eHShape: the collision shape of a walking character, a scene node under
// the actor. Three slices stacked round the actor's vertical axis and lifted
// above its feet by an offset: slice 0 a cone standing on its tip, slice 1 a
// cylinder, slice 2 a cone narrowing to the top. The character's query
// (eTavikIA) reads its slices; the shape itself is never hit by queries and
// draws nothing.
//
// The physics gadget edits it between beginEdit and endEdit (again when the
// cylinder's height changes, under water for instance); endEdit recomputes
// the slice bottoms and the box.
//
// eSCylinder: a plain cylinder of the same family (radius and height, box
// from the base up), made only through its factory.
#pragma once

#include "engine/scene/Geometry.h"

class eHShape : public eGeometry
{
    E_TYPE(eHShape)
public:
    eHShape();
    eHShape(eHShape& source, eCloner& cloner);
    ~eHShape() override;

    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext*) override {}
    int isect(eIsectAction&) override { return 0; }
    void recomputeSphBound() override;
    void recomputeBoxBound() override;

    void beginEdit();
    void endEdit();
    void setOffset(float offset, float radius);
    void setRH(int slice, float radius, float height);

    // The height of the top of the shape above the node's origin.
    float totalH() const { return heights[0] + heights[1] + heights[2] + heights[3]; }
    float maxR() const { return maxRadius; }
    float getIthSliceH(int i) const { return heights[i + 1]; }
    float getIthSliceR1(int i) const { return radii[i]; }
    float getIthSliceR2(int i) const { return radii[i + 1]; }
    float getIthSliceBottom(int i) const { return sliceBottoms[i]; }
    // The centre of the bottom of slice i for a character standing at p.
    ePoint3 getIthSliceWorldCenter(int i, const ePoint3& p) const
    {
        return ePoint3(p.x, p.y, p.z + sliceBottoms[i]);
    }

    float heights[4]; // [0] the offset, then the heights of slices 0, 1, 2
    float radii[4];   // at the slice boundaries, bottom to top
    float sliceBottoms[3];
    int sliceCount;
    unsigned char editing;
    float maxRadius;
};

class eSCylinder : public eGeometry
{
    E_TYPE(eSCylinder)
public:
    eSCylinder();
    eSCylinder(eSCylinder& source, eCloner& cloner);
    ~eSCylinder() override;

    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext*) override {}
    int isect(eIsectAction&) override { return 0; }
    void recomputeBoxBound() override;

    float radius;
    float height;
};

extern unsigned int eHShape_ClassID;
extern unsigned int eSCylinder_ClassID;
