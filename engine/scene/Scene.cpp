/*
 * Builds, steps, stores and tears down the root node of a scene. The static currentScene ties the
 * parts together: construction sets it, the action hooks read it at each call, the destructor
 * clears it and loadXref puts it back after a nested load. A load first empties the scene, then
 * reads the collision manager and the tree, and only then runs the fix-ups that need both. A
 * simulation step runs the event system before the tree.
 */
#include "engine/scene/Scene.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/ScenePasses.h"

#include <iostream>
#include <ostream>

E_TYPE_IMPL(eScene, ePivot, 0x8001, TYPE_CLASS, &ePivot::handler, nullptr, 0)

eScene* eScene::currentScene = nullptr;
eScene::Hooks eScene::_Hooks;

// Actions with a delay wait on the event system of the current scene; the
// "$hero" and "$observer" targets of actions are the players' actors and
// observers of the player viewports.
void installActionEvents()
{
    eAction::Hooks& h = eAction::_Hooks;
    // The scene is looked up at each call, so a switch of scenes takes effect at once; without a
    // scene the answer is null.
    h.currentEventSys = [] { return eScene::current() ? &eScene::current()->eventSys : nullptr; };
    h.playerCount = [] { return theMPGame.numViewports; };
    // The slot indexes the viewports directly, here and in playerObserver, so callers keep it from
    // 0 to playerCount() - 1.
    h.playerHero = [](int slot) -> eObject* { return theMPGame.viewports[slot].actor.get(); };
    h.playerObserver = [](int slot) -> eObject* { return theMPGame.viewports[slot].observer.get(); };
}

// ---------------------------------------------------------------------------
// Life cycle

eScene::eScene()
    : backgroundColor{0.5f, 0.5f, 0.5f}, globalAmbient(0.0f, 0.0f, 0.0f, 0.0f), visBuildInfo{0, 0, 0},
      visBuildError(-1.0f)
{
    name = "$";
    setAsCurrent();
    anim.quartz(0, 0.0f);
}

// auxName and sourceName are not copied, and visBuildError starts at 0 here, not at the -1 of a
// new or discarded scene.
eScene::eScene(eScene& source, eCloner& cloner)
    : ePivot(source, cloner),
      backgroundColor{source.backgroundColor[0], source.backgroundColor[1], source.backgroundColor[2]},
      globalAmbient(source.globalAmbient), visBuildInfo{0, 0, 0}, visBuildError(0.0f)
{
}

eScene::~eScene()
{
    // This must come before discard(), while the tree is still attached below this scene.
    ePhyTriMesh::unrefPhysiqueBones(this);
    discard();
    if (currentScene == this)
        currentScene = nullptr;
}

eObject* eScene::clone(eCloner& cloner)
{
    return new eScene(*this, cloner);
}

void eScene::discard()
{
    visMgr.empty();
    visSets.empty();
    portals.empty();
    visPointsA.empty();
    visPointsB.empty();
    visBuildError = -1.0f;
    debugLines.empty();
    badPortals.empty();
    // The loop ends because each detachChild shortens the array, which is why it takes index 0
    // every time.
    while (children.count > 0)
        detachChild(children[0]);
    collisionMgr.discard();
}

// ---------------------------------------------------------------------------
// The frame

void eScene::update(float dt, float t)
{
    eventSys.update(dt);
    ePivot::update(&anim, dt, t, &localSRP, false);
}

void eScene::restart(eAnimate*)
{
    eventSys.restart();
    ePivot::restart(&anim);
    collisionMgr.dump(logStream(), false, "restart");
}

void eScene::commit()
{
    ePivot::commit();
}

void eScene::dump(std::ostream& os, int indent)
{
    os << eString('-', 66) << '\n';
    ePivot::dump(os, indent);
    os << eString('=', 66) << '\n';
}

// ---------------------------------------------------------------------------
// Archive form

namespace {

// The same code reads and writes. When loading, the count is checked against 12 bytes a point
// (three floats) before any memory is grown, and the array is filled with n points so that the
// last loop has elements to read into.
void serializePoints(eArchive& ar, eArray<ePoint3>& a)
{
    int n = a.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 12);
        a.empty();
        a.grow(n);
        for (int i = 0; i < n; ++i)
            a.add(ePoint3(0.0f));
    }
    for (ePoint3& p : a)
        ar << p.x << p.y << p.z;
}

} // namespace

void eScene::serialize(eArchive& ar)
{
    ar << auxName << sourceName;
    if (ar.isLoading())
        discard();
    collisionMgr.serialize(ar);
    ePivot::serialize(ar);
    if (ar.isLoading())
    {
        // These steps wait for the whole tree: the collision record comes before the nodes in the
        // archive. Then each node's cached transform is found again and each is marked as moved.
        collisionMgr.postLoadFixup(&ar);
        validateTriMeshes(this);
        setWSCDirty(this);
    }
    ar << backgroundColor[0] << backgroundColor[1] << backgroundColor[2];
    // Objects of a retired list: read so that later references to them
    // resolve, and dropped when the record ends; a save writes none.
    eArray<eRef<eRefCounter>> obsolete;
    ar << obsolete;
    ar << globalAmbient.x << globalAmbient.y << globalAmbient.z << globalAmbient.w;
    const int version = ar.getVersion();
    // What an old version cannot hold is dropped when such an archive is
    // read (a save at an old version leaves the scene as it is).
    if (version >= 140)
        visMgr.serialize(ar);
    else if (ar.isLoading())
        visMgr.empty();
    if (version < 141)
    {
        if (ar.isLoading())
        {
            portals.empty();
            visSets.empty();
        }
    }
    else
    {
        if (version == 149)
            errorf("Pliki w wersji 149 nie nadaj\xB9 si\xEA do u\xBFytku.\nProsz\xEA przeekportowa\xE6 ten plik.\n\n"
                   "Plik gry: \"%s\".\nPlik max: \"%s\".\n",
                   ar.getName(), sourceName.c_str());
        // Archives from version 141 on keep two integers here. A save writes zeros, and a load
        // that finds anything else reports it.
        int retired[2] = {0, 0};
        ar << retired[0] << retired[1];
        if (retired[0] != 0 || retired[1] != 0)
            errorf("eScene::serialize(): Vis2 NO longer supported.");
        // Versions 141 to 148 hold the two integers above but none of these arrays, so the fields
        // stay as discard() left them.
        if (version >= 149)
        {
            serializeRecords(ar, portals, 22);
            serializeRecords(ar, visSets, 20);
            serializePoints(ar, visPointsA);
            serializePoints(ar, visPointsB);
            ar << visBuildInfo[0] << visBuildInfo[1] << visBuildInfo[2] << visBuildError;
        }
    }
    if (version >= 152)
        serializeRecords(ar, badPortals, 4);
    if (version >= 153)
        serializeRecords(ar, debugLines, 40);
    if (ar.isLoading())
        name = "$";
}

// ---------------------------------------------------------------------------
// Cross-referenced scenes

eRef<eNode> eScene::loadXref(const char* path)
{
    // Loading a scene makes the new one current, so the old pointer is kept here for the end.
    eScene* remembered = currentScene;
    eArchive ar;
    eObject* loaded = ar.load(path, AR_VERSION_MINIMAL, AR_VERSION_CURRENT, false);
    eRef<eGroup> root;
    if (loaded && loaded->instanceOf(&eGroup::_TypeInfo))
        root = static_cast<eGroup*>(loaded);
    else if (loaded && loaded->instanceOf(&eRefCounter::_TypeInfo))
        eRef<eRefCounter> drop(static_cast<eRefCounter*>(loaded));
    eRef<eNode> result;
    if (root)
    {
        postLoadActions(root);
        result = root->getChild("xref-pivot");
        static const eTypeInfo* actor = eTypeInfo::getTypeInfoByName("Actor");
        for (int i = 0; !result && actor && i < root->numChildren(); ++i)
            if (root->getIthChild(i)->instanceOf(actor))
                result = root->getIthChild(i);
        // The result is detached while its parent still lives; its own reference then keeps it
        // when root is released below.
        if (result)
            result->detach();
    }
    root = nullptr;
    // The restore follows the release of root, whose destructor sets currentScene to null if the
    // loaded scene is still current.
    currentScene = remembered;
    if (!result)
        errorf("eScene::loadXref(): Actor not found\nin file '%s'.", path);
    return result;
}
