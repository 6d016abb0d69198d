// Shared sub-scenes: a decorative object (a fence, a tree, a barrel) loaded
// once and drawn many times. The loaded file is an eXRefTarget; every place
// that shows it holds a small eXRefProxy. One eXRefManager per scene, under
// the light scope "$XRefEnv", holds the targets. While the tree draws, each
// proxy only records where its copy goes (two matrices); the manager, drawn
// after them, draws each target once per recorded copy, and updates each
// target at most once per frame however many copies it has.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix.h"
#include "engine/scene/Node.h"

class eScene;
class eMaterial;
class eEnvironment;
class eXRefProxy;

class eXRefTarget : public eRefCounter
{
    E_TYPE(eXRefTarget)
public:
    enum
    {
        DEFAULT_STAT_INDEX = 3
    };

    eXRefTarget();
    ~eXRefTarget() override;

    void serialize(eArchive& ar) override;
    eRef<eXRefProxy> factoryProxy();
    // Drops this frame's recordings (for a second drawing of a scene).
    void cleanup() { matrixCount = 0; }
    void innerDraw(eDrawContext* dc, bool allowUpdate);
    // Makes room for two matrices per user (the buffer never shrinks).
    void reserveMatrices();
    void record(const eMatrix4& modelview, const eMatrix4& world);
    eScene* getScene() const { return root; }

    int lastUpdateFrame;
    int framesNotDrawn;
    unsigned char maxBones;
    unsigned short users;
    eRef<eScene> root;
    eString name;
    eArray<eMatrix4> matrices; // two per recorded copy, up to two per user
    int matrixCount;
    eMaterial* singleMaterials[2]; // not counted
    int statIndex;
};

class eXRefProxy : public eNode
{
    E_TYPE(eXRefProxy)
public:
    eXRefProxy();
    eXRefProxy(eXRefProxy& source, eCloner& cloner);
    ~eXRefProxy() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDraw(eDrawContext* dc) override;
    void begin() override;

    void setTarget(eXRefTarget* t);
    eXRefTarget* getTarget() const { return target; }
    // The proxy's sphere is static: its target root's, taken afresh here
    // and whenever a parent recomputes its own bound.
    void updateStaticSphBound();
    void recomputeSphBound() override;

    // Counted as well as counted among the target's users, so that a proxy
    // that outlives its manager never points at a freed target.
    eXRefTarget* target;
};

class eXRefManager : public eNode
{
    E_TYPE(eXRefManager)
public:
    // While one copy of a shared sub-scene draws: that copy's world matrix.
    static const eMatrix4* _CurrentWorldMatrix;
    static const char* const XREF_MANAGER_NAME; // "$XRefManager"
    static const char* const XREF_ENV_NAME;     // "$XRefEnv"
    enum
    {
        MAX_BONES = 38
    };

    eXRefManager();
    ~eXRefManager() override;

    void serialize(eArchive& ar) override;
    void dump(std::ostream& os, int indent) override;
    void innerDraw(eDrawContext* dc) override;
    void begin() override;
    void end() override;
    void restart(eAnimate* clock) override;
    int vfCull(eDrawContext*) override { return 0xC0; }

    static eRef<eXRefProxy> factoryXRefScene(const eString& name, int statIndex);
    eRef<eXRefProxy> factory(const eString& name, int statIndex);
    eXRefTarget* findTarget(const eString& standardName) const;
    static eEnvironment* getXRefEnv();
    static eXRefManager* getXRefManager();
    static eEnvironment* createLightScope();
    static void compileMgr();

    int numTargets() const { return targets.length(); }
    eXRefTarget* getTarget(int i) const { return targets[i]; }

    eArray<eRef<eXRefTarget>> targets;
    float lastTime;
};

extern unsigned int eXRefTarget_ClassID;
extern unsigned int eXRefProxy_ClassID;
extern unsigned int eXRefManager_ClassID;

// The current manager (spelled as the rest of the game spells it).
extern eXRefManager* theXRefManger;

// Loads, prepares and returns a shared sub-scene's root.
eRef<eScene> loadXrefScene(const eString& name);
// Environments give their children to their parent; lights go.
void removeLighting(eNode* root, const eString& sceneName);
// Animation multi-controllers give way to their first child.
void removeMultiCtrls(eNode* root);
// The largest bone count of the subtree's skinned meshes.
int findMaxBonesInSkinning(eNode* root);
