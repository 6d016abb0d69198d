// eGeometry: the drawable leaf of the scene graph, a node with one counted
// material and a local bounding box. Triangle meshes, the analytic shapes,
// particle geometry and text fields derive from it. The box is kept up to
// date lazily; the material's transparency chooses the node's draw pass; the
// node's collision box follows the world transform; animated textures start
// again when the scene restarts.
//
// eGeoEdge: geometry made of edges (pairs of points), used by intersection
// queries only and never drawn.
#pragma once

#include "engine/scene/GeoArray.h"
#include "engine/scene/Node.h"

class eMaterial;

class eGeometry : public eNode
{
    E_TYPE(eGeometry)
    E_HANDLER(eGeometry)
public:
    static int _InstanceCount;

    eGeometry();
    eGeometry(const eString& name, eGroup* parent, eMaterial* material);
    eGeometry(eGeometry& source, eCloner& cloner);
    ~eGeometry() override;

    void serialize(eArchive& ar) override;
    eString toString() override;
    void dump(std::ostream& os, int indent) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDebugDraw(eDrawContext* dc) override;
    int isect(eIsectAction& action) override;
    void restart(eAnimate* clock) override;

    // --- Slots after the node's ---
    // Replaces the material and chooses the draw pass from its transparency,
    // unless the pass is set by hand.
    virtual void setMaterial(eMaterial* m);
    virtual void drawElement(eDrawContext* dc, int index);
    virtual void compileDList();
    virtual void deleteDList();
    // Refreshes a dirty box, then extends box by it.
    virtual void extendParentBoxBound(eBox3& box);
    virtual void recomputeBoxBound();

    eMaterial* getMaterial() const;
    void setBoxBound(const eBox3& box);
    const eBox3& getBoxBound() const { return boxBound; }
    void dirtyBoxBound();
    bool isBoxBoundDirty() const { return (flags & BOX_DIRTY) != 0; }
    // Recomputes the box when it is dirty.
    void refreshBoxBound();
    void setBoxBoundStatic(bool on)
    {
        if (on)
            flags |= BOX_STATIC;
        else
            flags &= ~unsigned(BOX_STATIC);
    }
    void setManualDrawPass(bool on)
    {
        if (on)
            flags |= MANUAL_DRAW_PASS;
        else
            flags &= ~unsigned(MANUAL_DRAW_PASS);
    }
    // Writes the material's description to the log.
    void showMaterialInfo();

    eBox3 boxBound; // in the nearest transform's space; min x > max x is empty
    eRef<eMaterial> material;

protected:
    // The collision box becomes the box bound under the world placement.
    void refitCollisionBox(const eSRP& world);
};

extern unsigned int eGeometry_ClassID;

class eGeoEdge : public eGeometry
{
    E_TYPE(eGeoEdge)
public:
    eGeoEdge();
    eGeoEdge(eGeoEdge& source, eCloner& cloner);
    ~eGeoEdge() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDebugDraw(eDrawContext* dc) override;
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    void recomputeBoxBound() override;

    // Elements 2k and 2k + 1 are the ends of edge k.
    eRef<eGeoArray<ePoint4>> edges;
};

extern unsigned int eGeoEdge_ClassID;
