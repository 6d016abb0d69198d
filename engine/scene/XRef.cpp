/*
 * Loads a scene once per path and draws it at many places. Proxies in the main scene do not draw:
 * they record their modelview and world matrices in the shared target, and the manager later draws
 * the target's root once per recorded pair. The manager therefore has to draw after the proxies.
 * Loading strips a scene of its lights, environments, sound emitters and multi controllers, and
 * compileMgr makes room for the matrices, without which nothing is recorded. Work on a sub-scene
 * runs with that scene made current, and the previous one is put back afterwards.
 */
#include "engine/scene/XRef.h"

#include "engine/anim/MultiCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <iostream>
#include <ostream>

E_TYPE_IMPL(eXRefTarget, eRefCounter, 0x87EF0001, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eXRefProxy, eNode, 0x87EF0002, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(eXRefManager, eNode, 0x87EF0003, TYPE_CLASS, &eNode::handler, nullptr, 0)

const char* const eXRefManager::XREF_MANAGER_NAME = "$XRefManager";
const char* const eXRefManager::XREF_ENV_NAME = "$XRefEnv";
// Set by the manager constructed or loaded last.
eXRefManager* theXRefManger = nullptr;
// Points into a target's matrix array during one draw of its root and is null again after it, so
// it must not be kept.
const eMatrix4* eXRefManager::_CurrentWorldMatrix = nullptr;

namespace {

// Makes a scene current for the life of the object.
class CurrentScene
{
public:
    // A null scene leaves the current one in place, but the destructor still restores it. Callers
    // use this around code that may change the current scene itself.
    explicit CurrentScene(eScene* s) : remembered(eScene::current())
    {
        if (s)
            eScene::currentScene = s;
    }
    ~CurrentScene() { eScene::currentScene = remembered; }

private:
    // A plain pointer without a reference: the remembered scene must outlive this object.
    eScene* remembered;
};

// Detaches emitters one at a time until the search finds none. The flag fromArchive selects the
// warning text and nothing else.
void killSoundEmitters(eNode* root, const eString& name, bool fromArchive)
{
    if (!root || !root->instanceOf(&eGroup::_TypeInfo))
        return;
    // The lookup runs once, when this line is first reached, and its result is kept, even a null
    // one.
    static const eTypeInfo* emitter = eTypeInfo::getTypeInfoByName("eSndEmiter");
    if (!emitter)
        return;
    eGroup* g = static_cast<eGroup*>(root);
    while (eNode* e = g->findNode(emitter))
    {
        if (fromArchive)
            warningf("WARNING: killing eSndEmiter: %s", e->getFullName().c_str());
        else
            warningf("WARNING: eXRefManager::factory( %s ): sound emiter present,%s", name.c_str(),
                     e->getFullName().c_str());
        // The root is not detached here, so without this exit the search would find it again
        // forever.
        if (e == root)
            break;
        e->detach();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Targets

eXRefTarget::eXRefTarget()
    : lastUpdateFrame(-1), framesNotDrawn(0), maxBones(0), users(0), matrixCount(0),
      singleMaterials{nullptr, nullptr}, statIndex(DEFAULT_STAT_INDEX)
{
}

eXRefTarget::~eXRefTarget() = default;

void eXRefTarget::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    ar << name;
    {
        // On saving, the root is current while it is written. On loading there is no root to
        // select yet, so the scope just restores whatever scene was current.
        CurrentScene scope(ar.isLoading() ? nullptr : root.get());
        ar << root;
    }
    if (ar.isLoading())
    {
        // The draw bookkeeping is not archived; -1 stands for no frame, so the first draw may
        // update the scene.
        lastUpdateFrame = -1;
        framesNotDrawn = 0;
        killSoundEmitters(root, name, true);
    }
}

// The proxy takes its own reference to this target, so the target must already be held by one.
eRef<eXRefProxy> eXRefTarget::factoryProxy()
{
    eRef<eXRefProxy> p(new eXRefProxy());
    p->setTarget(this);
    return p;
}

void eXRefTarget::reserveMatrices()
{
    // Each proxy needs two matrices, so 3 users need 6. The array grows but does not shrink when
    // users leave.
    const int wanted = 2 * users;
    while (matrices.length() < wanted)
        matrices.add(eMatrix4::identityMatrix);
}

// Pairs lie side by side, modelview at even and world at odd indices. With 2 users the array holds
// 4 matrices, and a third call finds 4 + 2 > 4 and records nothing. Before reserveMatrices has run
// the length is 0, so every call is dropped.
void eXRefTarget::record(const eMatrix4& modelview, const eMatrix4& world)
{
    // More copies than the buffer holds (a proxy drawn twice in one pass) are
    // left out.
    if (matrixCount + 2 > matrices.length())
        return;
    matrices[matrixCount] = modelview;
    matrices[matrixCount + 1] = world;
    matrixCount += 2;
}

void eXRefTarget::innerDraw(eDrawContext* dc, bool allowUpdate)
{
    // The root must carry all bits of the pass mask, not just one of them.
    if (!root || (root->flags & dc->passMask) != dc->passMask)
        return;
    if (matrixCount == 0)
    {
        ++framesNotDrawn;
        return;
    }
    framesNotDrawn = 0;
    // Must be read before the scope below replaces the current scene, as the time step comes from
    // the outer one.
    eScene* outer = eScene::current();
    const int savedBlock = dc->getStatBlockIndex();
    dc->selectStatBlock(statIndex >= 0 && statIndex < eDrawContext::NUM_STAT_BLOCKS ? statIndex : DEFAULT_STAT_INDEX);
    CurrentScene scope(root);
    // The manager draws in several passes and the root at several places, yet it may advance once
    // per frame; the stored frame number ensures that.
    if (allowUpdate && lastUpdateFrame != dc->frameNumber)
    {
        const float step = outer ? outer->anim.getDelta() : 0.0f;
        // The sub-scene keeps its own clock and borrows only the step: at time 2.0 with an outer
        // delta of 0.05 it is updated to 2.05.
        root->update(step, root->anim.newest().time + step);
        lastUpdateFrame = dc->frameNumber;
    }
    // The loads below overwrite the top of the stack, so the caller's matrix is saved first.
    dc->modelview.push();
    for (int i = 0; i + 1 < matrixCount; i += 2)
    {
        const eMatrix4& mv = matrices[i];
        // The second argument is the scale, taken as the length of the first three elements: (0,
        // 2, 0) gives 2. It assumes the same scale on all axes.
        dc->modelview.load(mv, std::sqrt(mv.m[0] * mv.m[0] + mv.m[1] * mv.m[1] + mv.m[2] * mv.m[2]));
        eXRefManager::_CurrentWorldMatrix = &matrices[i + 1];
        root->outerDraw(dc);
        eXRefManager::_CurrentWorldMatrix = nullptr;
        // The next copy draws the same nodes under another modelview, so transform state left by
        // this one must not count as current.
        dc->dirtyTransform();
    }
    dc->modelview.pop();
    dc->selectStatBlock(savedBlock);
}

// ---------------------------------------------------------------------------
// Proxies

eXRefProxy::eXRefProxy() : target(nullptr)
{
    // Recording in the first pass is enough, because the manager keeps the matrices until it has
    // drawn the D2 pass.
    flags = (flags & ~unsigned(UPDATABLE)) | D1 | HAS_DRAW_PASS;
}

// The copy shares the source's target and counts as one more user. The pointer starts as null
// because setTarget releases whatever it finds there.
eXRefProxy::eXRefProxy(eXRefProxy& source, eCloner& cloner) : eNode(source, cloner), target(nullptr)
{
    setTarget(source.target);
    // Needed for a source without a target, where setTarget returns before it sets the bound.
    updateStaticSphBound();
}

eXRefProxy::~eXRefProxy()
{
    setTarget(nullptr);
}

eObject* eXRefProxy::clone(eCloner& cloner)
{
    return new eXRefProxy(*this, cloner);
}

void eXRefProxy::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    // The archive reads into a local reference, so that setTarget can do the counting for both the
    // old and the new target.
    eRef<eXRefTarget> t(target);
    ar << t;
    if (ar.isLoading())
        setTarget(t);
}

// The pointer is plain, so the reference and the user count are kept by hand; change the target
// through here alone.
void eXRefProxy::setTarget(eXRefTarget* t)
{
    if (t == target)
        return;
    // The old target's buffer stays: its other proxies still record into it.
    if (target)
    {
        // The count goes down first, because the release may destroy the target.
        --target->users;
        target->release();
    }
    target = t;
    updateStaticSphBound();
    if (target)
    {
        ++target->users;
        target->addRef();
        // Room for the new user's copy once the targets are compiled.
        if (target->matrices.length() > 0)
            target->reserveMatrices();
    }
}

// The size comes from the target's scene, not from anything in this node, so it is computed here
// explicitly. The parent's bound encloses this one and has to be marked as well.
void eXRefProxy::updateStaticSphBound()
{
    setSphBoundStatic(true);
    recomputeSphBound();
    flags &= ~unsigned(SPH_DIRTY);
    if (parent)
        parent->dirtySphBound();
}

void eXRefProxy::recomputeSphBound()
{
    // A copy is as large as its shared sub-scene, whoever asks.
    if (target && target->root)
    {
        eScene* r = target->root;
        // The root is shared, so the first proxy to ask pays for the refresh and the others copy
        // the result.
        if (r->isSphBoundDirty())
        {
            r->recomputeSphBound();
            r->flags &= ~unsigned(SPH_DIRTY);
        }
        sphBound = r->getSphBound();
    }
    else
    {
        // The negative radius marks a bound without extent, for a proxy that has nothing to show.
        sphBound = eSphere(ePoint3(0.0f), -1.0f);
    }
}

void eXRefProxy::begin()
{
    // The shared scene may have changed its size since the target was set.
    updateStaticSphBound();
}

void eXRefProxy::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "& eXRefProxy" << name << ", target: "
       << (target ? target->name : eString("<broken>")) << '\n';
    eNode::dump(os, indent);
}

void eXRefProxy::innerDraw(eDrawContext* dc)
{
    if (!target)
        return;
    eTransform* pt = getParentTransform();
    // The placement comes from the nearest transform above the proxy; without one the world matrix
    // is the identity.
    const eMatrix4 world = pt ? pt->getSRP().toMatrix4() : eMatrix4::identityMatrix;
    target->record(dc->modelview.getTop(), world);
}

// ---------------------------------------------------------------------------
// The manager

eXRefManager::eXRefManager() : lastTime(0.0f)
{
    // getXRefManager finds the node again by this name.
    name = XREF_MANAGER_NAME;
    flags = (flags & ~unsigned(UPDATABLE)) | D1 | D2 | D3 | HAS_DRAW_PASS;
    setSphBoundStatic(true);
    // The copies can stand anywhere, so the bound is made huge and static to keep the manager from
    // being culled.
    sphBound = eSphere(ePoint3(0.0f), 1e9f);
    flags &= ~unsigned(SPH_DIRTY);
    theXRefManger = this;
}

eXRefManager::~eXRefManager()
{
    // A newer manager may have taken over the pointer, which must then stay.
    if (theXRefManger == this)
        theXRefManger = nullptr;
    targets.empty();
}

void eXRefManager::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    if (ar.isLoading())
    {
        // Loading replaces the list rather than adding to it, and makes this node the current
        // manager.
        targets.empty();
        theXRefManger = this;
    }
    ar << targets;
}

void eXRefManager::dump(std::ostream& os, int indent)
{
    eNode::dump(os, indent);
    os << " ----------------- " << '\n';
    for (eXRefTarget* t : targets)
    {
        os << "XRefTarget: " << t->name << '\n';
        if (t->root)
            t->root->dump(os, indent);
    }
    os << " ----------------- " << '\n';
}

void eXRefManager::innerDraw(eDrawContext* dc)
{
    eScene* scene = eScene::current();
    const float t = scene ? scene->anim.newest().time : 0.0f;
    // While the scene's time stands still, as in a pause, the sub-scenes do not advance either.
    const bool allowUpdate = t != lastTime;
    for (eXRefTarget* target : targets)
        target->innerDraw(dc, allowUpdate);
    // The matrices serve the earlier pass too, so they are dropped only after D2. The time is also
    // stored here, which gives both passes of a frame the same answer above.
    if (dc->passMask & D2)
    {
        lastTime = t;
        for (eXRefTarget* target : targets)
            target->matrixCount = 0;
    }
    theAnimBillboardMgr.draw(dc);
}

void eXRefManager::begin()
{
    eScene* scene = eScene::current();
    eNode* global = scene ? scene->getChild("global_env") : nullptr;
    eNode* scope = getParent();
    // The sub-scenes are drawn below the manager's own environment, so that one takes over the
    // global fog. Without two environments its fog stays as it is.
    if (global && scope && global->instanceOf(&eEnvironment::_TypeInfo) &&
        scope->instanceOf(&eEnvironment::_TypeInfo))
    {
        eEnvironment* from = static_cast<eEnvironment*>(global);
        eEnvironment* to = static_cast<eEnvironment*>(scope);
        to->setHasFog(from->hasFog());
        to->setFog(from->getFog());
    }
    for (eXRefTarget* target : targets)
    {
        target->lastUpdateFrame = -1;
        if (!target->root)
            continue;
        CurrentScene current(target->root);
        beginScene(target->root);
    }
}

// The argument is ignored: each root restarts with its own animation state.
void eXRefManager::restart(eAnimate*)
{
    for (eXRefTarget* target : targets)
    {
        if (!target->root)
            continue;
        CurrentScene current(target->root);
        target->framesNotDrawn = 0;
        target->lastUpdateFrame = -1;
        target->root->restart(&target->root->anim);
    }
}

void eXRefManager::end()
{
    for (eXRefTarget* target : targets)
    {
        if (!target->root)
            continue;
        CurrentScene current(target->root);
        endScene(target->root);
    }
}

// Compares exactly, so the name must already be in the form that factory stores.
eXRefTarget* eXRefManager::findTarget(const eString& standardName) const
{
    for (eXRefTarget* t : targets)
        if (t->name == standardName)
            return t;
    return nullptr;
}

eRef<eXRefProxy> eXRefManager::factoryXRefScene(const eString& name, int statIndex)
{
    eXRefManager* m = getXRefManager();
    return m ? m->factory(name, statIndex) : eRef<eXRefProxy>();
}

eRef<eXRefProxy> eXRefManager::factory(const eString& name, int statIndex)
{
    // Different spellings of a path lead to one name and so to one shared target.
    const eString standard = eFS::standardizeFilePath(name, eFS::LCO_LOWER);
    // A scene that is already loaded keeps the statIndex of its first request; the new one is
    // ignored.
    if (eXRefTarget* t = findTarget(standard))
        return t->factoryProxy();
    eRef<eScene> root = loadXrefScene(standard);
    eRef<eXRefTarget> target(new eXRefTarget());
    target->statIndex = statIndex;
    target->name = standard;
    target->root = root;
    // The list holds a reference, so the scene stays loaded when its last proxy goes. A new target
    // has no matrix room until compileMgr runs.
    targets.add(target);
    return target->factoryProxy();
}

// Creates the environment on first use, so a call may change the current scene. Gives null only
// when no scene is current.
eEnvironment* eXRefManager::getXRefEnv()
{
    eScene* scene = eScene::current();
    if (!scene)
        return nullptr;
    eNode* env = scene->getChild(XREF_ENV_NAME);
    if (env && !env->instanceOf(&eEnvironment::_TypeInfo))
        errorf("eXRefManager::getXRefManager(): %s: invalid node type.", env->getFullName().c_str());
    if (!env)
    {
        env = createLightScope();
        scene->attachChild(env, -1);
    }
    return static_cast<eEnvironment*>(env);
}

eXRefManager* eXRefManager::getXRefManager()
{
    eEnvironment* env = getXRefEnv();
    if (!env)
        return nullptr;
    eNode* m = env->getChild(XREF_MANAGER_NAME);
    if (m && !m->instanceOf(&eXRefManager::_TypeInfo))
        errorf("eXRefManager::getXRefManager(): %s: invalid node type.", m->getFullName().c_str());
    // The new manager registers itself in theXRefManger from its constructor.
    if (!m)
    {
        m = new eXRefManager();
        env->attachChild(m, -1);
    }
    return static_cast<eXRefManager*>(m);
}

// Returns a plain pointer that nothing owns yet; the caller attaches it.
eEnvironment* eXRefManager::createLightScope()
{
    eEnvironment* env = new eEnvironment(eString("UntitledEnvironment"));
    env->setName(XREF_ENV_NAME);
    auto light = [](const char* n, const ePoint3& dir, const ePoint4& diffuse) {
        eDirectionalLight* l = new eDirectionalLight();
        l->setName(n);
        l->direction = dir;
        l->diffuse = diffuse;
        l->ambient = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
        return l;
    };
    eDirectionalLight* l1 = light("worldspace light #1", ePoint3(1.0f, 0.0f, 0.3f), ePoint4(0.7f, 0.7f, 0.7f, 1.0f));
    eDirectionalLight* l2 = light("worldspace light #2", ePoint3(0.0f, -1.0f, 0.3f), ePoint4(0.2f, 0.2f, 0.5f, 1.0f));
    eDirectionalLight* l3 = light("eyespace light", ePoint3(0.0f, -1.0f, 0.2f), ePoint4(0.6f, 0.6f, 0.4f, 1.0f));
    eBillboard* board = new eBillboard();
    board->setName("fullbillboard");
    board->fullFacing = 1;
    env->attachChild(l1, -1);
    env->attachChild(l2, -1);
    env->attachChild(board, -1);
    // This light hangs below the fully facing billboard, so its direction turns with the view
    // while the other two stay fixed in the world.
    board->attachChild(l3, -1);
    // Registering is separate from attaching: the third light is no direct child of the
    // environment but is still added to it.
    env->addLight(l1);
    env->addLight(l2);
    env->addLight(l3);
    return env;
}

// Run it after the targets are loaded and before the first draw; it does nothing without a
// manager.
void eXRefManager::compileMgr()
{
    eXRefManager* m = theXRefManger;
    if (!m)
        return;
    for (eXRefTarget* t : m->targets)
    {
        if (!t->root)
            continue;
        CurrentScene current(t->root);
        compileScene(t->root);
        const int bones = findMaxBonesInSkinning(t->root);
        if (bones > MAX_BONES)
            errorf("%s: too many matrices for xref scene.", t->name.c_str());
        // Stored in one byte, so the bone limit checked above must stay within 255.
        t->maxBones = (unsigned char)bones;
        findSingleMaterials(t->singleMaterials, t->root);
        // From here on the array is not empty for a target with users, and setTarget extends it
        // for later proxies.
        t->reserveMatrices();
    }
}

// ---------------------------------------------------------------------------
// Loading

eRef<eScene> loadXrefScene(const eString& name)
{
    // Passes null because there is no scene to select yet; it puts the caller's scene back after
    // the loader and the assignment below have changed it.
    CurrentScene remembered(nullptr);
    eRef<eRefCounter> loaded = theFactory.clone(name, &loadArchive);
    if (!loaded || !loaded->instanceOf(&eScene::_TypeInfo))
        errorf("%s: not a scene.", name.c_str());
    eRef<eScene> root(static_cast<eScene*>(loaded.get()));
    postLoadActions(root);
    // The steps below work on the loaded scene and expect it to be current.
    eScene::currentScene = root;
    // Only a scene whose single child is an actor has its script path cleared, and only when the
    // hook is set.
    if (root->numChildren() == 1)
    {
        const eTypeInfo* actor = eActorType();
        eNode* only = root->getIthChild(0);
        if (actor && only->instanceOf(actor) && eProxy::_Hooks.clearScriptPath)
            eProxy::_Hooks.clearScriptPath(only);
    }
    killSoundEmitters(root, name, false);
    root->setName(eString("$root of ") + name);
    eProxy::uploadProxies(root, 0xFFFFFFFFu, false);
    // The copies take their light from the environment around the manager, so the scene's own
    // lights go.
    removeLighting(root, name);
    turnCollisionOff(root, false, true);
    removeMultiCtrls(root);
    return root;
}

namespace {

class RemoveLighting : public eTraverseAction
{
public:
    explicit RemoveLighting(const eString& n) : sceneName(n) {}
    int action(eNode* node) override
    {
        // An environment is dissolved, not dropped with its content. One without a parent stays,
        // as there is nowhere to move its children.
        if (node->instanceOf(&eEnvironment::_TypeInfo) && node->getParent())
        {
            eEnvironment* env = static_cast<eEnvironment*>(node);
            eGroup* parent = env->getParent();
            int index = parent->indexOfChild(env);
            // The loop ends because attachChild takes each child out of the environment. The
            // children fill its place in order: with the environment at 2, they go to 2 and 3 and
            // it moves on to 4.
            while (env->numChildren() > 0)
                parent->attachChild(env->getIthChild(0), index++);
            logStream() << "ta_killing " << env->getFullName() << " from " << sceneName << std::endl;
            return DETACH;
        }
        if (node->instanceOf(&eLight::_TypeInfo))
        {
            // Unlinks the light from its target node before it leaves the tree.
            if (node->instanceOf(&eDirectionalLight::_TypeInfo))
                static_cast<eDirectionalLight*>(node)->target = nullptr;
            return DETACH;
        }
        return CONTINUE;
    }
    eString sceneName;
};

// Replaces each multi controller by its first sub-controller, for transforms and for visibility.
// The node of a scene itself is passed over, its subtree is not.
class RemoveMultiCtrls : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&eScene::_TypeInfo))
            return CONTINUE;
        if (node->instanceOf(&eTransform::_TypeInfo))
        {
            eTransform* t = static_cast<eTransform*>(node);
            eCtrl<eSRP>* c = t->getSRPCtrl();
            if (c && c->instanceOf(&eMultiSRPCtrl::_TypeInfo))
            {
                // The reference keeps the sub-controller alive while setSRPCtrl lets go of the
                // multi controller that held it.
                eRef<eCtrl<eSRP>> first(static_cast<eMultiSRPCtrl*>(c)->childOf(0));
                t->setSRPCtrl(first);
            }
        }
        eCtrl<float>* v = node->getVisCtrl();
        if (v && v->instanceOf(&eMultiFloatCtrl::_TypeInfo))
        {
            eRef<eCtrl<float>> first(static_cast<eMultiFloatCtrl*>(v)->childOf(0));
            node->setVisCtrl(first);
        }
        return CONTINUE;
    }
};

class FindMaxBonesInSkinning : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&eTriMesh::_TypeInfo))
        {
            // Skinning is a modifier of the mesh, so the bone count is read from there and not
            // from the mesh.
            eModifier* m = static_cast<eTriMesh*>(node)->getModifier();
            if (m && m->instanceOf(&ePhyTriMesh::_TypeInfo))
            {
                const int n = static_cast<ePhyTriMesh*>(m)->getNumBones();
                if (n > maxBones)
                    maxBones = n;
            }
        }
        return CONTINUE;
    }
    // Stays 0 when the tree has no skinned mesh.
    int maxBones = 0;
};

} // namespace

void removeLighting(eNode* root, const eString& sceneName)
{
    RemoveLighting a(sceneName);
    root->traverse(a);
}

void removeMultiCtrls(eNode* root)
{
    RemoveMultiCtrls a;
    root->traverse(a);
}

int findMaxBonesInSkinning(eNode* root)
{
    // The action object carries the maximum out of the traversal, so it has to be a fresh one for
    // each call.
    FindMaxBonesInSkinning a;
    root->traverse(a);
    return a.maxBones;
}
