// eTriMesh: the geometry node that draws triangles. Its vertices and
// triangles are one geo set (possibly shared with other meshes); an optional
// modifier changes the vertices before each draw.
#pragma once

#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"

class eTriMesh : public eGeometry
{
    E_TYPE(eTriMesh)
    E_HANDLER(eTriMesh)
public:
    enum : unsigned int
    {
        COLLISION_ONLY = 0x00010000,
        REF_BY_CHECKER = 0x00080000,
        KEEP_VERTEX_ALPHA = 0x00100000 // old archives: the colours keep their alpha
    };

    static int _InstanceCount;

    eTriMesh();
    eTriMesh(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box);
    eTriMesh(eTriMesh& source, eCloner& cloner);
    ~eTriMesh() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    eString toString() override;
    void dump(std::ostream& os, int indent) override;
    void innerDraw(eDrawContext* dc) override;
    void innerDebugDraw(eDrawContext* dc) override;
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    void compileDList() override;
    void deleteDList() override;
    void recomputeBoxBound() override;

    // --- Slots after the geometry's ---
    virtual int computeSize();
    virtual bool isValid();
    virtual void drawGeoSets(eDrawContext* dc, eModifier* unused);
    virtual void resetXform();
    virtual void deindex();
    virtual void stripify();
    virtual void discard();

    eGeoSet* getGeoSet() const { return geoSet; }
    void setGeoSet(eGeoSet* g) { geoSet = g; }
    eModifier* getModifier() const { return modifier; }
    // Also marks the geo set double-buffered while a modifier is attached.
    void setModifier(eModifier* m);
    bool isSkinned() const;
    void setCollisionOnly(bool on) { setBit(COLLISION_ONLY, on); }
    void setRefByChecker(bool on) { setBit(REF_BY_CHECKER, on); }
    bool isCollisionOnly() const { return (flags & COLLISION_ONLY) != 0; }
    // The passes a model cache draws: the material's maps when there are
    // texture coordinates, else 1.
    int getNumPasses() const;
    void dumpContentToLog();

    eRef<eRefCounter> shaderVariant; // from the material's shader description
    eRef<eGeoSet> geoSet;
    eRef<eModifier> modifier;

private:
    void setBit(unsigned int bit, bool on)
    {
        if (on)
            flags |= bit;
        else
            flags &= ~bit;
    }
};

extern unsigned int eTriMesh_ClassID;

