/*
 * Assembles an animated actor from skin archives and a list of clips. The key is split into base
 * and list, the base skin or several skins become one node tree, and loadClips() adds a track per
 * clip and hangs the clip's controllers on the nodes they name. One number links it all: track t
 * of the player is child t of each multi-track controller. A last walk over the tree gives tracks
 * that do not animate a node a constant value, so the controllers end up without empty children.
 */
#include "engine/script/actor/ActorAssembly.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/IKLimb.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/MemoryTracker.h"
#include "engine/scene/Group.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

// Each entry is tested before its call, so actors can be assembled with no hooks installed; only
// "@" characters then fail to resolve.
eActorAssemblyHooks theActorAssemblyHooks;

namespace
{
// Stands for a model name inside a clip name: with models A and B, "$(Model)_walk" gives the clips
// A_walk and B_walk.
const char MODEL_TAG[] = "$(Model)";

// Every node of a subtree whose name equals name exactly, depth first.
struct CollectByName : eTraverseAction
{
    explicit CollectByName(const eString& n) : name(n) {}
    int action(eNode* node) override
    {
        if (node->getName() == name)
            found.add(node);
        return CONTINUE;
    }
    eString name;
    eArray<eNode*> found;
};

// Every node of a subtree but its root.
struct CollectBelowRoot : eTraverseAction
{
    explicit CollectBelowRoot(eNode* r) : root(r) {}
    int action(eNode* node) override
    {
        if (node != root)
            nodes.add(node);
        return CONTINUE;
    }
    eNode* root;
    eArray<eNode*> nodes;
};

// Puts the prefix in front of the part of the name that identifies the node. Both lead-ins are
// nine characters long, so with prefix "p1_" the name "group of arm" becomes "group of p1_arm",
// while plain "arm" becomes "p1_arm".
struct AddPrefixToNames : eTraverseAction
{
    explicit AddPrefixToNames(const eString& p) : prefix(p) {}
    int action(eNode* node) override
    {
        const eString n = node->getName();
        if (n.startsWith("group of ") || n.startsWith("xform of "))
            node->setName(n.left(9) + prefix + n.mid(9, n.length() - 9));
        else
            node->setName(prefix + n);
        return CONTINUE;
    }
    eString prefix;
};

// The first node of the subtree (the root included) of that exact name.
eNode* findFirst(eNode* root, const eString& name)
{
    CollectByName c(name);
    root->traverse(c);
    return c.found.count ? c.found[0] : nullptr;
}

// The text before the first ":" when there is one after the first character.
bool splitLinkGroup(const eString& entry, eString& group, eString& path)
{
    // Starting at index 1 means a leading ':' does not count as a separator. "hand:props\sword"
    // gives the group "hand" and the path "props\sword"; without a colon the group is left as the
    // caller passed it.
    const int colon = entry.findChar(':', 1);
    if (colon < 0)
    {
        path = entry;
        return false;
    }
    group = entry.left(colon);
    path = entry.mid(colon + 1, entry.length() - colon - 1);
    return true;
}

// Replaces the first occurrence only, and returns the text unchanged when there is none.
eString replaceFirst(const eString& s, const char* what, const eString& with)
{
    const int at = s.findSubString(what);
    if (at < 0)
        return s;
    const int n = int(__builtin_strlen(what));
    return s.left(at) + with + s.mid(at + n, s.length() - at - n);
}

int truncToInt(float f)
{
    return eFloatToInt(f);
}

// The root must be a counted object because the result is cast to one without a further test. A
// null root passes through as an empty reference, which checkType() then refuses.
eRef<eRefCounter> loadArchiveRoot(const char* path)
{
    eArchive ar;
    eObject* root = ar.load(path, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    if (root && !root->instanceOf(&eRefCounter::_TypeInfo))
        errorf("%s: Not an '%s'.", path, "eRefCounter");
    return eRef<eRefCounter>(static_cast<eRefCounter*>(root));
}

// Null and a wrong type are both errors here. Callers cast the object straight to the expected
// class on the strength of this test.
void checkType(const eRef<eRefCounter>& object, const eString& path, const eTypeInfo* type)
{
    if (!object || !object->instanceOf(type))
        errorf("%s: Not an '%s'.", path.c_str(), type->name);
}

// Makes the slot a multi-track controller of trackCount children and returns
// it. An empty slot gets empty children; another controller becomes every
// child, so tracks without a clip of their own keep the animation the slot
// had; a multi already there is kept, grown to trackCount when shorter.
template <class C>
eMultiCtrl<C>* multiInSlot(eRef<C>& slot, int trackCount)
{
    typedef eMultiCtrl<C> Multi;
    if (slot && slot->instanceOf(&Multi::_TypeInfo))
    {
        Multi* m = static_cast<Multi*>(slot.get());
        while (m->children.count < trackCount)
            m->children.add(eRef<C>());
        return m;
    }
    // The old controller is added as a child while the slot still holds it. Storing the multi in
    // the slot first would make it its own child.
    eRef<Multi> m = new Multi();
    for (int i = 0; i < trackCount; ++i)
        m->children.add(slot);
    slot = m.get();
    return m.get();
}

// The visibility slot of a node, or the float controller of an IK chain
// proxy standing in it.
eRef<eCtrl<float>>& floatSlot(eNode* node)
{
    if (node->visCtrl && node->visCtrl->instanceOf(&eIKLimbChainProxy::_TypeInfo))
        return static_cast<eIKLimbChainProxy*>(node->visCtrl.get())->twistCtrl;
    return node->visCtrl;
}

// On a bone driven by an IK slave the clips belong in the controller inside the slave, so that the
// slave itself stays on the node. The slot is returned by reference because multiInSlot() may put
// a new controller in it.
eRef<eCtrl<eSRP>>& srpSlot(eTransform* t)
{
    if (t->srpCtrl && t->srpCtrl->instanceOf(&eIKLimbSlaveCtrl::_TypeInfo))
        return static_cast<eIKLimbSlaveCtrl*>(t->srpCtrl.get())->fkCtrl;
    return t->srpCtrl;
}

// Gives the empty children one shared constant, made only when the first gap turns up. A
// controller that is not a multi is left as it is.
void fillFloatMulti(eCtrl<float>* ctrl, float value)
{
    if (!ctrl || !ctrl->instanceOf(&eMultiFloatCtrl::_TypeInfo))
        return;
    eMultiFloatCtrl* m = static_cast<eMultiFloatCtrl*>(ctrl);
    eRef<eLeafCtrl<eFloatKey>> constant;
    for (int i = 0; i < m->children.count; ++i)
        if (!m->children[i])
        {
            if (!constant)
            {
                constant = new eLeafCtrl<eFloatKey>();
                constant->defaultValue = value;
            }
            m->children[i] = constant.get();
        }
}
} // namespace

// Cuts text to n characters with the dots included: for n = 20, a name of 19 stays whole, while
// one of 20 or more keeps 17 and gains "...". For n below 3 the dots alone remain.
eString shortenStr(eString s, int n)
{
    if (s.length() < n)
        return s;
    return s.left(n - 3 < 0 ? 0 : n - 3) + "...";
}

// Reads the archive anew on each call. The skins are loaded this way because the caller changes
// them: it renames nodes, moves children and adds tracks.
eRef<eRefCounter> loadObject(eString path, const eTypeInfo* type)
{
    eRef<eRefCounter> o = loadArchiveRoot(path.c_str());
    checkType(o, path, type);
    return o;
}

// Goes through the resource cache instead, so actors that use the same clip can share it; the clip
// must therefore be treated as read-only.
eRef<eRefCounter> theFactory_getObject(eString path, const eTypeInfo* type)
{
    eRef<eRefCounter> o = theFactory.get(path, &loadArchiveRoot);
    checkType(o, path, type);
    return o;
}

// Takes the single text that the cache passes to a loader, in the form "base|list", and splits it
// at the first bar. Without a bar the list path is empty.
eRef<eRefCounter> loadActorFromBaseAndClips0(const char* spec)
{
    const eString s(spec);
    const int bar = s.findChar('|');
    if (bar < 0)
        return eRef<eRefCounter>(loadActorFromBaseAndClips(s, eString()).get());
    return eRef<eRefCounter>(loadActorFromBaseAndClips(s.left(bar), s.mid(bar + 1, s.length() - bar - 1)).get());
}

eRef<Actor> loadActorFromBaseAndClips(eString base, eString listPath)
{
    static eMemoryTracker::Entry* scope = nullptr;
    eMemoryTracker::push("loadActorFromBaseAndClips", scope);
    ePvaFile list;
    loadPva(list, listPath);
    eRef<Actor> actor = loadActorFromBaseAndPva(base, list);
    eMemoryTracker::pop();
    return actor;
}

eRef<Actor> loadActorFromBaseAndPva(eString base, ePvaFile& list)
{
    eArray<eString> entries;
    // Splits at the commas. For "ab,cd" the first comma is at 2, giving "ab", and the search goes
    // on from 3, giving "cd". Even an empty base yields one entry, so entries[0] below exists.
    for (int from = 0;;)
    {
        const int comma = base.findChar(',', from);
        entries.add(base.mid(from, (comma < 0 ? base.length() : comma) - from));
        if (comma < 0)
            break;
        from = comma + 1;
    }
    eRef<Actor> actor;
    eString clipFolder;
    // A single "@" entry also takes the multiple path, since only that one turns a character into
    // an asset.
    if (entries.count > 1 || entries[0].startsWith("@"))
        actor = loadActorFromMultipleBases(base, entries);
    else
    {
        actor = loadActorFromSingleBase(entries[0]);
        // Clip names are relative to the build folder of a single base. With several bases the
        // folder stays empty, so the list has to give each clip's path in full.
        clipFolder = base + "\\_build\\";
    }
    loadClips(actor.get(), base, clipFolder, list);
    // The scale goes into the current pose, the initial value and the base scale alike, and the
    // bounding sphere is marked stale because it depends on it.
    actor->localSRP.scale = list.scale;
    actor->setInitialScl(list.scale);
    actor->baseScale = list.scale;
    actor->dirtySphBound();
    actor->modelNames = list.models;
    return actor;
}

eRef<Actor> loadActorFromSingleBase(eString base)
{
    static eMemoryTracker::Entry* scope = nullptr;
    eMemoryTracker::push("loadActorFromSingleBase", scope);
    // The skin is stored separately for the Wii, so the file is chosen by platform.
    const char* file = theGlobalSettings.isWii() ? "\\_build\\zero_pos_wii.eskin" : "\\_build\\zero_pos.eskin";
    eRef<eRefCounter> o = loadObject(base + file, &Actor::_TypeInfo);
    eMemoryTracker::pop();
    return eRef<Actor>(static_cast<Actor*>(o.get()));
}

eRef<Actor> loadActorFromMultipleBases(eString name, const eArray<eString>& entries)
{
    eRef<Actor> actor = new Actor();
    // These three arrays run in step: an entry is added to all of them or, for an unresolved
    // character, to none.
    eArray<eBaseSkinLoadInfo> loaded;
    eArray<eString> loadedEntries, loadedPaths;
    for (int i = 0; i < entries.count; ++i)
    {
        eString group, path, prefix;
        splitLinkGroup(entries[i], group, path);
        if (path.startsWith("@"))
        {
            const eString character = path.mid(1, path.length() - 1);
            eString asset;
            if (theActorAssemblyHooks.translateCharacter)
                theActorAssemblyHooks.translateCharacter(character, asset, prefix);
            if (asset.isEmpty())
            {
                cerrorf("GameActor '@%s' not found in theCustomisationManager.", character.c_str());
                continue;
            }
            path = asset;
        }
        eRef<eRefCounter> o = loadObject(path + "\\_build\\zero_pos.eskin", &Actor::_TypeInfo);
        Actor* base = static_cast<Actor*>(o.get());
        // Parts with a prefix are not compared, as their nodes are about to be renamed. The part's
        // own root is left out too, since only its children move into the actor.
        if (prefix.isEmpty())
        {
            CollectBelowRoot below(base);
            base->traverse(below);
            for (int k = 0; k < below.nodes.count; ++k)
            {
                eNode* node = below.nodes[k];
                // The comparison needs the earlier parts with their children still in place, so
                // attaching waits for a second loop. Only the first clash of a node is reported.
                for (int j = 0; j < loaded.count; ++j)
                    if (eNode* earlier = findFirst(loaded[j].base.get(), node->getName()))
                    {
                        warningf("WARNING: [multiasset: '%s']: Duplicate %s '%s' found in asset %s' (also found in "
                                 "asset '%s')\n",
                                 shortenStr(name, 20).c_str(), earlier->getType()->name, node->getName().c_str(),
                                 loadedEntries[j].c_str(), path.c_str());
                        break;
                    }
            }
        }
        eBaseSkinLoadInfo info;
        info.base = base;
        info.prefix = prefix;
        loaded.add(info);
        loadedEntries.add(entries[i]);
        loadedPaths.add(path);
    }
    for (int i = 0; i < loaded.count; ++i)
    {
        eGroup* target = actor.get();
        eString group, path;
        if (splitLinkGroup(loadedEntries[i], group, path))
        {
            // The search covers what has been attached so far, so a link group must come from an
            // earlier entry. Parts with a prefix are already renamed by then: "hand" of a part
            // with prefix "p1_" is found only as "p1_hand".
            CollectByName c(group);
            actor->traverse(c);
            target = nullptr;
            // Nodes of that name that cannot hold children are passed over.
            for (int k = 0; k < c.found.count && !target; ++k)
                if (c.found[k]->instanceOf(&eGroup::_TypeInfo))
                    target = static_cast<eGroup*>(c.found[k]);
            if (!target)
                errorf("LinkTo group '%s' not found in '%s' (while loading '%s')", group.c_str(), name.c_str(),
                       loadedPaths[i].c_str());
        }
        Actor* base = loaded[i].base.get();
        if (!loaded[i].prefix.isEmpty())
        {
            AddPrefixToNames a(loaded[i].prefix);
            base->traverse(a);
        }
        // Child 0 is taken again and again because each detach shortens the list. The local
        // reference keeps the node alive between leaving one parent and joining the other.
        while (base->numChildren() > 0)
        {
            eRef<eNode> child = base->getIthChild(0);
            base->detachChild(child.get());
            target->attachChild(child.get(), -1);
        }
    }
    return actor;
}

void loadClips(Actor* actor, eString base, eString clipFolder, ePvaFile& list)
{
    const int modelCount = list.models.count;
    // The total is needed before the first merge, because each multi is created with room for all
    // tracks. Two plain entries and one tagged entry with four models make 1 + 1 + 4 = 6.
    int trackCount = 0;
    for (int i = 0; i < list.translations.count; ++i)
        trackCount += list.translations[i].clipName.findSubString(MODEL_TAG) >= 0 ? modelCount : 1;

    eAnimate* player = actor->getAnimate();
    // Counts tracks across entries and models. It matches the position in player->tracks as long
    // as the clock had no tracks of its own beforehand.
    int t = 0;
    for (int i = 0; i < list.translations.count; ++i)
    {
        const AnimTranslation& entry = list.translations[i];
        const bool perModel = entry.clipName.findSubString(MODEL_TAG) >= 0;
        const int n = perModel ? modelCount : 1;
        for (int m = 0; m < n; ++m)
        {
            const eString clipName = perModel ? replaceFirst(entry.clipName, MODEL_TAG, list.models[m])
                                              : entry.clipName;
            eRef<eRefCounter> o = theFactory_getObject(clipFolder + clipName + ".eclip", &eAnimClip::_TypeInfo);
            const eAnimClip* clip = static_cast<eAnimClip*>(o.get());

            eRef<eTrack> track = new eTrack();
            // The tracks of a tagged entry share this name and follow one another in model order;
            // clipFlag marks them as one per model.
            track->name = entry.scriptName;
            track->loopType = eAnimLoopType(0);
            track->clipFlag = perModel;
            const int length = truncToInt(clip->interval.max - clip->interval.min);
            // A missing start means the first frame of the clip and a missing end means its last.
            const int s = entry.startFrame == PVA_NO_FRAME ? 0 : truncToInt(entry.startFrame);
            const int e = entry.endFrame == PVA_NO_FRAME ? length : truncToInt(entry.endFrame);
            // A bad range is reported, but the track is still added, so the tracks after it keep
            // their numbers.
            if (s > length)
                cerrorf("startFrame (%i) is outside range (%i) in anim track '%s'.(scriptAnimName = '%s').", s, length,
                        entry.clipName.c_str(), entry.scriptName.c_str());
            else if (s > e)
                cerrorf("endFrame (%i) is lower than startFrame (%i) in anim track '%s'.(scriptAnimName = '%s').", e,
                        s, entry.clipName.c_str(), entry.scriptName.c_str());
            // Frames in the list count from the start of the clip, while the track uses the clip's
            // own time. For a clip from 10 to 50, frames 5 to 20 become 15 to 30.
            track->interval = eInterval(float(truncToInt(float(s) + clip->interval.min)),
                                        float(truncToInt(float(e) + clip->interval.min)));
            player->tracks.add(track);
            mergeTraverseTreeR(actor, clip, clipName, t, trackCount, base);
            ++t;
        }
    }
    if (theActorAssemblyHooks.registerEmitters)
        theActorAssemblyHooks.registerEmitters(actor, base);
    // Must wait until all clips are merged: only then does an empty child mean that the track has
    // nothing for that node.
    fixNullCtrlInMultiCtrlR(actor, player->numTracks());
    postLoadActions(actor);
}

// Hangs one clip on the tree as track t. Nodes are matched by exact name, and t must be below
// trackCount, which is the size the multis are given.
void mergeTraverseTreeR(Actor* actor, const eAnimClip* clip, eString clipName, int t, int trackCount, eString base)
{
    for (int i = 0; i < clip->elements.count; ++i)
    {
        const eAnimClip::Element& e = clip->elements[i];
        CollectByName c(e.nodeName);
        actor->traverse(c);
        // A clip may animate nodes that this actor does not have; those elements are dropped
        // without a message.
        if (c.found.count == 0)
            continue;
        if (c.found.count > 1)
        {
            warningf("WARNING: [asset: '%s', clip: '%s']: Node '%s' is ambiguous.\n", shortenStr(base, 20).c_str(),
                     shortenStr(clipName, 60).c_str(), e.nodeName.c_str());
            for (int k = 0; k < c.found.count; ++k)
                warningf("       - [%s] %s\n", c.found[k]->getType()->name, c.found[k]->getFullName().c_str());
        }
        // With an ambiguous name the first node in depth-first order gets the animation and the
        // others get none of it.
        eNode* node = c.found[0];
        // Only a transform has a slot for position, rotation and scale. The controller is
        // referenced, not copied, so it stays shared with the cached clip.
        if (e.srpCtrl && node->instanceOf(&eTransform::_TypeInfo))
            multiInSlot(srpSlot(static_cast<eTransform*>(node)), trackCount)->children[t] = e.srpCtrl;
        if (e.floatCtrl)
            multiInSlot(floatSlot(node), trackCount)->children[t] = e.floatCtrl;
        // Sound has no slot handled here; the hook gets the node and the track number and does the
        // merging.
        if (e.soundCtrl && e.soundCtrl->instanceOf(&eCtrlBase::_TypeInfo) && theActorAssemblyHooks.mergeSound)
            theActorAssemblyHooks.mergeSound(node, static_cast<eCtrlBase*>(e.soundCtrl.get()), t);
    }
}

// Fills the empty tracks of a pose multi with the rest pose, so a node keeps its place while a
// track that does not move it plays. The three leaves carry the rest values as defaults, and one
// combined controller serves all the gaps.
void fixMultiSRPCtrl(eCtrl<eSRP>* ctrl, const eSRP& rest, int)
{
    if (!ctrl || !ctrl->instanceOf(&eMultiSRPCtrl::_TypeInfo))
        return;
    eMultiSRPCtrl* m = static_cast<eMultiSRPCtrl*>(ctrl);
    eRef<eSRPCombineCtrl> constant;
    for (int i = 0; i < m->children.count; ++i)
        if (!m->children[i])
        {
            if (!constant)
            {
                constant = new eSRPCombineCtrl();
                eRef<eLeafCtrl<eFloatKey>> s = new eLeafCtrl<eFloatKey>();
                s->defaultValue = rest.scale;
                eRef<eLeafCtrl<eRotationKey>> r = new eLeafCtrl<eRotationKey>();
                r->defaultValue = rest.rotation;
                eRef<eLeafCtrl<ePoint3Key>> p = new eLeafCtrl<ePoint3Key>();
                p->defaultValue = rest.position;
                constant->scaleCtrl = s.get();
                constant->rotationCtrl = r.get();
                constant->positionCtrl = p.get();
            }
            m->children[i] = constant.get();
        }
}

// Visits the same slots that the merge fills. Empty visibility tracks get the node's present
// alpha, while the twist of an IK chain gets 0.
void fixNullCtrlInMultiCtrlR(eNode* node, int trackCount)
{
    if (node->visCtrl && node->visCtrl->instanceOf(&eIKLimbChainProxy::_TypeInfo))
        fillFloatMulti(static_cast<eIKLimbChainProxy*>(node->visCtrl.get())->twistCtrl.get(), 0.0f);
    else
        fillFloatMulti(node->visCtrl.get(), node->getAlpha());
    if (node->instanceOf(&eTransform::_TypeInfo))
    {
        eTransform* t = static_cast<eTransform*>(node);
        // Does nothing when an IK slave stands in the slot, since that is not a multi; the slave's
        // inner controller is handled next.
        fixMultiSRPCtrl(t->srpCtrl.get(), t->localSRP, trackCount);
        // An IK bone's own animation rests at the bone's local pose.
        if (t->srpCtrl && t->srpCtrl->instanceOf(&eIKLimbSlaveCtrl::_TypeInfo))
            fixMultiSRPCtrl(static_cast<eIKLimbSlaveCtrl*>(t->srpCtrl.get())->fkCtrl.get(), t->localSRP, trackCount);
    }
    if (theActorAssemblyHooks.fixSound)
        theActorAssemblyHooks.fixSound(node, trackCount);
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
        {
            eNode* child = g->getIthChild(i);
            // An actor attached below this one is skipped with its whole subtree, so its
            // controllers are not filled from here.
            if (!child->instanceOf(&Actor::_TypeInfo))
                fixNullCtrlInMultiCtrlR(child, trackCount);
        }
    }
}
