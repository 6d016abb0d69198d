// eProxy: a placeholder transform in a level archive for an object that lives
// in a file of its own (an actor, a particle system, a shared prop). It keeps
// the placement, name, visibility sets and no-collision bits of the object,
// the name of its file and a category saying how that file is loaded.
//
// After a tree is loaded, uploadProxies walks it and gives every proxy of the
// wanted categories its own copy of the object: actors and other transforms
// take the proxy's place in the tree, props from "objects/" (geoproxies) hang
// under the proxy, which then fades them out with the distance from the eye.
//
// Also here: the passes that begin, launch, restart and end a subtree, and the
// pass that finishes the no-collision bits below loaded proxies.
#pragma once

#include "engine/core/Array.h"
#include "engine/scene/Transform.h"

class eActionTable;

class eProxy : public eTransform
{
    E_TYPE(eProxy)
    E_HANDLER(eProxy)
public:
    enum : unsigned int
    {
        LOADED = 0x00010000 // the target has been put into the tree
    };
    enum
    {
        CAT_PARTICLE = 0,
        CAT_HERO = 1,
        CAT_UNKNOWN = 2,
        CAT_ENEMY = 3,
        CAT_FLUFF = 4,
        CAT_GEOPROXY = 5,
        CAT_OBJECT = 6,
        CAT_SCRIPT_RELOAD = 11 // the memory scope of a script reload
    };
    // The width of the band over which a prop fades out.
    static constexpr float FADE_BAND = 512.0f;

    struct eDegradationRecord
    {
        eString targetNameWildcard; // lower case
        float distance;
    };
    static eArray<eDegradationRecord> _DegradationDb;
    static bool _VerboseDegradation;

    // What uploading needs of the modules above the scene tree. Each may be
    // unset: its step then does nothing (an actor category loads nothing).
    struct Hooks
    {
        // An actor (or the node of its asset file) from its script path.
        eRef<eNode> (*loadActor)(const char* scriptPath) = nullptr;
        // The script path of an actor and whether a script is bound.
        eString (*scriptPath)(eNode* actor) = nullptr;
        bool (*hasScript)(eNode* actor) = nullptr;
        void (*clearScriptPath)(eNode* actor) = nullptr;
        void (*reloadScript)(eNode* actor) = nullptr;
        void (*launch)(eNode* actor) = nullptr;
        void (*postRestart)(eNode* actor) = nullptr;
        // True for a sound emitter, whose samples it then uploads.
        bool (*uploadSamples)(eNode* node) = nullptr;
        // The compiled archive name of a folder ("x" -> "x\_build\_output_wii.ar").
        eString (*outputARName)(const eString& base) = nullptr;
    };
    static Hooks _Hooks;

    eProxy();
    eProxy(eProxy& source, eCloner& cloner);
    ~eProxy() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDraw(eDrawContext* dc) override;
    void outerDraw(eDrawContext* dc) override;
    void notifyChildDrawPassChanged() override;

    static void uploadProxies(eGroup* root, unsigned int categoryMask, bool convertHeroes);
    static void loadDegradationDb();
    static void setupDegradation(eProxy* proxy);
    static void freeDegradationDb();

    void setTargetName(eString n) { targetName = n; }
    const eString& getTargetName() const { return targetName; }
    int getCategory() const { return category; }
    void setCategory(int c) { category = c; }
    float getDegradationDistance() const { return degradationDistance; }
    void setDegradationDistance(float d) { degradationDistance = d; }
    bool isLoaded() const { return (flags & LOADED) != 0; }
    // The label dump prints for a category.
    static const char* categoryLabel(int category);

    float degradationDistance; // 0: never fades
    eString targetName;
    int category;
};

extern unsigned int eProxy_ClassID;

// The action of one upload walk: the proxies replaced and what replaced them
// (same index), and the action tables met, re-targeted after the walk.
class LoadProxyObjects
{
public:
    LoadProxyObjects(unsigned int mask, bool heroes) : categoryMask(mask), convertHeroes(heroes) {}
    // index: the proxy's place among parent's children when the caller
    // knows it (-1: looked up).
    void uploadProxy(eProxy* proxy, eGroup* parent, int index = -1);
    // Points every collected action at the replacement of its proxy target.
    void remapTargets();

    eArray<eRef<eNode>> sources;
    eArray<eRef<eNode>> replacements;
    eArray<eActionTable*> actionTables;
    unsigned int categoryMask;
    bool convertHeroes;
};

// Factory loaders: an object archive; a prop of "objects/" or "fx/".
eRef<eRefCounter> loadArchive(const char* path);
eRef<eRefCounter> loadObjectProxy(const char* name);
eRef<eRefCounter> loadFxObjectProxy(const char* name);
eRef<eRefCounter> loadObjectFromDir(const char* dir, const char* name);

// Opens the memory-tracker scope of an upload; true when one was opened (the
// caller then closes it with eMemoryTracker::pop).
bool memDynamicPushProxy(int category, const eString& name);
// The label of that scope.
eString memDynamicProxyLabel(int category, const eString& name);

void setupNoCollisionFlags(eGroup* root);

// Each node's begin or end; each actor's launch or postRestart.
void beginScene(eNode* root);
void endScene(eNode* root);
void launchScene(eNode* root);
void postRestartScene(eNode* root);
