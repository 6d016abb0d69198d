// Animated actors assembled at load time from a base (the actor's node tree
// in its rest pose) and one animation clip per entry of an animation list.
//
// Every list entry becomes one track of the actor's player; each clip's
// controllers are plugged into the actor's nodes as children of multi-track
// controllers at that track's index, and slots a clip leaves empty hold the
// node's rest pose. Clips are shared through the resource factory: the
// assembled actor refers to the clips' own controllers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/anim/Ctrl.h"

class Actor;
class eAnimClip;
class eNode;
class ePvaFile;
struct eTypeInfo;

struct eBaseSkinLoadInfo
{
    eRef<Actor> base;
    eString prefix;
};

// The factory loader: spec is the base, "|" and the animation-list path.
eRef<eRefCounter> loadActorFromBaseAndClips0(const char* spec);
eRef<Actor> loadActorFromBaseAndClips(eString base, eString listPath);
eRef<Actor> loadActorFromBaseAndPva(eString base, ePvaFile& list);
eRef<Actor> loadActorFromSingleBase(eString base);
eRef<Actor> loadActorFromMultipleBases(eString name, const eArray<eString>& bases);
void loadClips(Actor* actor, eString base, eString clipFolder, ePvaFile& list);
void mergeTraverseTreeR(Actor* actor, const eAnimClip* clip, eString clipName, int track, int trackCount,
                        eString base);
void fixNullCtrlInMultiCtrlR(eNode* node, int trackCount);
void fixMultiSRPCtrl(eCtrl<eSRP>* ctrl, const eSRP& rest, int);

// The root of the archive at path (versions 139 to 177); fatal
// "%s: Not an '%s'." unless it is an instance of type.
eRef<eRefCounter> loadObject(eString path, const eTypeInfo* type);
// The same through the resource factory, shared.
eRef<eRefCounter> theFactory_getObject(eString path, const eTypeInfo* type);

// s itself when shorter than n; else its first n - 3 characters and "...".
eString shortenStr(eString s, int n);

// What the assembly needs of the subsystems above the script runtime; each
// hook may be unset.
struct eActorAssemblyHooks
{
    // A customisable character's asset folder and node-name prefix; an
    // empty asset when the name is unknown.
    void (*translateCharacter)(const eString& name, eString& asset, eString& prefix) = nullptr;
    // Sound emitters: the clip element's sound keys at track t, the empty
    // entries filled after merging, and the emitters named after the base
    // and registered with the actor. The keys are an animation controller
    // (the sound controller's own class lives above the script runtime).
    void (*mergeSound)(eNode* node, eCtrlBase* soundCtrl, int track) = nullptr;
    void (*fixSound)(eNode* node, int trackCount) = nullptr;
    void (*registerEmitters)(Actor* actor, const eString& base) = nullptr;
};
extern eActorAssemblyHooks theActorAssemblyHooks;
