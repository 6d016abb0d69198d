// eTransformExplosion: breaks a script actor's model into flying pieces (a
// statue shattering, a creature bursting) and puts it back. At begin it
// records every part transform whose name carries the parts prefix
// (optionally wrapping prefixed meshes in transforms "#auto" of their own)
// and the meshes of the intact skin. "activate" shows the parts, hides the
// skin and moves each part into a world-space transform of its own actor
// ("_detachXformForActor<name>" under the scene's "_detachedGroupEnv");
// after each simulation step every flying part falls with gravity (and air
// drag around a circle), bounces off the actor's surroundings through a
// sphere response, spins about an axis that changes at each bounce, and
// fades after landing. Optional arcs jump between random parts at the
// moment of the explosion. "restartHierarchy" puts every part back under
// its parent with its controller.
//
// The sphere query is one object shared by every explosion: queries run
// one at a time in the post-update pass.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/scene/SRP.h"

class eGroup;
class eNode;
class eOneShaft;
class eSphereResponseIA;
class eTransform;
class eTriMesh;
template <class T>
class eCtrl;

// One detachable part.
class ePhysicInfo : public eRefCounter
{
public:
    explicit ePhysicInfo(eTransform* node);
    ~ePhysicInfo() override;

    ePoint3 velocity; // world units per frame
    ePoint3 axis;     // unit spin axis
    float angle;      // degrees since the last bounce
    eQuat rotation;   // world rotation at the last bounce or detachment
    eTransform* node; // the part; held by its parent
    eGroup* parent;   // the parent before detachment; not counted
    eRef<eCtrl<eSRP>> controller;
    eSRP localSRP;
    bool flying;
    bool detached;
    float fade; // 1 at detachment, 0 when gone; the node's alpha is 2 x fade
    bool collided;
};

// The walk that collects the parts, the prefixed meshes and the skin.
class PrepareLinks
{
public:
    PrepareLinks(eArray<eRef<ePhysicInfo>>& parts, eArray<eTriMesh*>& meshes, eArray<eTriMesh*>& skins,
                 const eString& partsPrefix, const eString& skinName, bool autoBuildXforms);
    // Runs over the node and everything below it.
    void run(eNode* root);
    void action(eNode* node);

private:
    eArray<eRef<ePhysicInfo>>& _parts;
    eArray<eTriMesh*>& _meshes;
    eArray<eTriMesh*>& _skins;
    eString _partsPrefix;
    eString _skinName;
    bool _autoBuild;
};

class eTransformExplosion : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eTransformExplosion)
    E_HANDLER(eTransformExplosion)
public:
    enum
    {
        NUM_SHAFTS = 16,
        EXPLOSION_ARCS = 6, // arcs drawn at the explosion
        UPDATED_ARCS = 10   // arcs updated afterwards
    };

    eTransformExplosion();
    ~eTransformExplosion() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    void explodeAllNodes();
    void explodeOneNode(eTransform* t);
    void detachOneNode(ePhysicInfo* info);
    void showAllParts();
    void hideSkin();
    void createShaftStuff();

    // The query every explosion shares.
    static eSphereResponseIA& sphereQuery();

    // Script properties.
    eString hierarchyRoot;
    eString skinName;
    eString partsPrefix;
    bool useShaft;
    float dumpFactor;
    float gravityFactor;
    float power;
    float rotationFactor;
    float blendTime;
    float partSize;
    bool menhirParamters;
    bool autoBuildXforms;
    bool explodeOnCircle;
    bool canHideSkin;
    bool verboseMode;

    eArray<eRef<ePhysicInfo>> parts;
    eArray<eRef<eOneShaft>> shafts;
    eGroup* shaftGroup;          // held by the scene
    eGroup* environment;         // held by the scene
    eRef<eTransform> detachTransform;
    eArray<eTriMesh*> skins;  // held by the actor's tree
    eArray<eTriMesh*> meshes; // held by the actor's tree
    int detachedCount;

private:
    bool registered;
};

extern unsigned int eTransformExplosion_ClassID;
