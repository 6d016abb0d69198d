// eMultiTransform: one small mesh (a tuft of grass) drawn thousands of times
// from a compact list of per-instance transforms (16-byte mini matrices).
// The group has exactly one child, the mesh. Drawing culls each instance by
// distance and by the view frustum, shrinks it in height towards the far end
// of its distance band, sways it with a procedural wind, and submits the mesh
// in batches of 20 instances from its instanced display list.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Point.h"
#include "engine/render/MiniMatrix.h"
#include "engine/scene/Group.h"

class eMaterial;
class eMatrix4;
class eGeoSet;

class eMultiTransform : public eGroup
{
    E_TYPE(eMultiTransform)
    E_HANDLER(eMultiTransform)
public:
    enum
    {
        INSTANCES_PER_BATCH = 20,
        GRASS_STAT_BLOCK = 5,
        // More instances than this in an archive is damage, not grass.
        MAX_ARCHIVED_INSTANCES = 1 << 22
    };

    eMultiTransform();
    eMultiTransform(eMultiTransform& source, eCloner& cloner);
    ~eMultiTransform() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext* dc) override;
    void recomputeSphBound() override;
    void begin() override;

    void setMatrixCount(int n);
    void setMatrix(int i, const eMatrix4& m);
    // Instance i as a stored record, as setMatrix() would have made it.
    void setInstance(int i, const eMiniMatrix& m);
    int getMatrixCount() const { return instanceCount; }
    const eMiniMatrix& getInstance(int i) const { return instances[i]; }
    void setElasticity(float e) { elasticity = e; }
    void setGrassNumber(int n) { grassNumber = n; }
    void setDegradationDist(float nearDist, float farDist)
    {
        nearDistance = nearDist;
        farDistance = farDist;
    }
    void setTexGen(const ePoint4& a, const ePoint4& b, const ePoint4& c)
    {
        texGenPlanes[0] = a;
        texGenPlanes[1] = b;
        texGenPlanes[2] = c;
    }
    // The bound a run worked out for its instances, kept so that a later
    // run that stores the very same instances need not work it out again:
    // the children's bound it started from, the bound over the instances and
    // the culling radius.
    struct KeptBound
    {
        eSphere children;
        eSphere bound;
        float cullRadius;
    };
    KeptBound currentBound() const { return {instanceSphere, sphBound, instanceCullRadius}; }
    // Offers a kept bound for the instances stored now. The next
    // recomputeSphBound() takes it only when the instances are still these
    // and the children's bound is still the one it started from; otherwise,
    // and ever after, the bound is worked out.
    void offerKeptBound(const KeptBound& kept);
    void compileMaterials();
    // After the scattering tool filled the instances: multi-shader geo sets,
    // a frozen bound and the alpha-tested grass material.
    void preProcess();

    eMiniMatrix* instances; // owned
    int instanceCount;
    eMaterial* singleMaterials[2]; // not counted
    eSphere instanceSphere;
    float instanceCullRadius;
    float nearDistance;
    float farDistance;
    float elasticity;
    eRef<eMaterial> grassMaterial;
    ePoint4 texGenPlanes[3];
    int grassNumber;

private:
    void allocate(int n);
    uint64_t instancesHash() const;

    KeptBound kept{};
    uint64_t keptInstancesHash = 0;
    int keptInstanceCount = -1; // -1: nothing offered
};

extern unsigned int eMultiTransform_ClassID;

// True on the Wii or when simulating it (near distances shrink); installed by
// the application.
extern bool (*_IsWiiOrSim)();

// Every mesh of the subtree draws through multi-shader lists.
void enableMultiShader(eNode* root);
// The one opaque (out[0]) and one transparent (out[1]) material of the
// subtree's meshes; null where there are several, or one with more maps.
void findSingleMaterials(eMaterial** out, eNode* root);
