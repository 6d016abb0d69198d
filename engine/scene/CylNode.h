// Analytic geometry nodes: eCylNode, a cylinder round the local z axis from
// 0 up to its height, and eSphNode, a sphere round the local origin. They hold
// no mesh and draw nothing; the intersection queries find them and test
// against their radius and height. Like every geometry node they hold a
// material, but it does not choose their draw pass: they stay in the third
// pass, which the scene's two passes never draw.
#pragma once

#include "engine/scene/Geometry.h"

class eCylNode : public eGeometry
{
    E_TYPE(eCylNode)
public:
    eCylNode();
    eCylNode(eCylNode& source, eCloner& cloner);
    ~eCylNode() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDebugDraw(eDrawContext*) override {}
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    // Replaces the material reference only.
    void setMaterial(eMaterial* m) override;
    void recomputeBoxBound() override;

    float radius;
    float height;
};

class eSphNode : public eGeometry
{
    E_TYPE(eSphNode)
public:
    eSphNode();
    eSphNode(eSphNode& source, eCloner& cloner);
    ~eSphNode() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDebugDraw(eDrawContext*) override {}
    int isect(eIsectAction& action) override;
    void recomputeSphBound() override;
    void setMaterial(eMaterial* m) override;
    void recomputeBoxBound() override;

    float radius;
};

extern unsigned int eCylNode_ClassID;
extern unsigned int eSphNode_ClassID;
