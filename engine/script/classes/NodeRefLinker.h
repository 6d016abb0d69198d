// NodeRefLinker: resolves a node path of a script's node reference, or of a
// gadget's node property, against the scene graph, relative to the actor or
// (with a leading "/") to the scene root, and reports failures in one
// uniform text. A linker lives on the stack for one resolution.
//
// Paths: "." the current node; ".." its parent; "..*" the nearest ancestor
// of the wanted class; "../rest" the rest from the parent; "*/rest" the rest
// at any depth (directly below first, then below each child depth first);
// otherwise segments matched against child names with strmatch, where every
// segment but the last must name a group. Children named "#..." are
// transparent groups: the same path is also tried inside them. A "silent:"
// prefix keeps not-found and bad-script failures quiet.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"

class ScriptInstance;
class ExtType;
class Script;
class eNode;

class NodeRefLinker : public eObject
{
    E_TYPE(NodeRefLinker)
    E_HANDLER(NodeRefLinker)
public:
    // How failures are reported: 0 a warning, 1 a red console banner, 2 not
    // at all. Set by "-bonrl", "-lnrl" and "-snrl"; a syntax error resets it
    // to 0 for the rest of the run.
    static int _LinkMode;

    NodeRefLinker();

    // The single node the path names (null when none), or with multiple a new
    // node array of every match, sorted by name, with one reference for the
    // caller. An actor found for a reference that requires script must run
    // that script or one extending it.
    static eNode* link(eNode* root, ScriptInstance* actor, const eString& name, const eString& path,
                       const eTypeInfo* type, const Script* script, bool multiple, ExtType* elementType);
    // Appends every match not yet in out; reports "Node not found." when
    // there was none.
    static void multiLink(eArray<eNode*>* out, eNode* root, ScriptInstance* actor, const eString& name,
                          const eString& path, const eTypeInfo* type);

    eNode* startLink(eNode* root, ScriptInstance* actor, const eString& name, const char* path, const eTypeInfo* type);
    eNode* recursiveLink(eNode* node, const char* path);
    eNode* recursiveLinkInner(eNode* node, const char* path);

    void error(const char* reason, const char* context);
    void panic(const char* reason, const char* context);
    void errorNoParentNode(const char* context);
    void errorNodeNotFound();
    void errorBadActorScript(ScriptInstance* found, const Script* script);

    ScriptInstance* actor;
    eString path;
    eString name;
    const eTypeInfo* type;
    eArray<eNode*>* collection;
};

// Orders two nodes (eNode* const*) by name, byte by byte.
int compareNodeNames(const void* a, const void* b);

extern unsigned int NodeRefLinker_ClassID;
