/*
 * Turns a textual node path into scene nodes, either the first match or a collection of them. The
 * static entry points put a linker on the stack, and startLink stores the request in its fields
 * and picks the node to start from. recursiveLink and recursiveLinkInner then call each other down
 * the tree, consuming the path from the left. The collection field selects the mode: null lets the
 * first match travel back up, while a set one gathers matches and returns null so that the loops
 * go on searching. The error functions build their text from the stored fields, so startLink has
 * to run before them.
 */
#include "engine/script/classes/NodeRefLinker.h"

#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

E_TYPE_IMPL(NodeRefLinker, eObject, 0x7EA0022, TYPE_CLASS, NodeRefLinker::handler, nullptr, 0)

int NodeRefLinker::_LinkMode = 0;

NodeRefLinker::NodeRefLinker() : actor(nullptr), type(nullptr), collection(nullptr) {}

// Answers 1 for a linker option it took, -1 for a "parseOption" it does not know, and leaves other
// messages to the base class.
int NodeRefLinker::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (!v || !v->instanceOf(&eString2::_TypeInfo))
            return -1;
        const eString& o = static_cast<eString2*>(v)->value;
        if (o == "-lnrl")
            _LinkMode = 1;
        else if (o == "-snrl")
            _LinkMode = 2;
        else if (o == "-bonrl")
            _LinkMode = 0;
        else
            return -1;
        return 1;
    }
    return eObject::handler(self, msg);
}

int compareNodeNames(const void* a, const void* b)
{
    const eNode* x = *static_cast<eNode* const*>(a);
    const eNode* y = *static_cast<eNode* const*>(b);
    return std::strcmp(x->name.c_str(), y->name.c_str());
}

namespace
{
// A null type accepts any node, but a null node never passes.
bool isOf(const eNode* n, const eTypeInfo* t) { return n && (!t || n->instanceOf(t)); }
const char* className(const eTypeInfo* t) { return t ? t->name : "eNode"; }
} // namespace

// With multiple, the returned pointer is really a TRefArray cast to eNode*, so the caller must
// cast it back before use. An empty path gives null in both modes, without a report.
eNode* NodeRefLinker::link(eNode* root, ScriptInstance* actor, const eString& name, const eString& path,
                           const eTypeInfo* type, const Script* script, bool multiple, ExtType* elementType)
{
    if (path.length() == 0)
        return nullptr;
    const char* p = path.c_str();
    bool silent = false;
    if (std::strncmp(p, "silent:", 7) == 0)
    {
        p += 7;
        silent = true;
    }
    NodeRefLinker l;
    if (!multiple)
    {
        eNode* n = l.startLink(root, actor, name, p, type);
        if (n)
        {
            // A plain node that is no ScriptInstance fails this test too; the cast then hands null
            // to errorBadActorScript, which allows for it.
            if (script && !(ScriptInstance::cast(n) && ScriptInstance::cast(n)->isKindOf(script)))
            {
                if (!silent)
                    l.errorBadActorScript(ScriptInstance::cast(n), script);
                return nullptr;
            }
            return n;
        }
        if (!silent)
            l.errorNodeNotFound();
        return nullptr;
    }

    eArray<eNode*> found;
    l.collection = &found;
    l.startLink(root, actor, name, p, type);
    // Tested before the script filter, so an array that only the filter empties is reported as a
    // bad script and not also as not found.
    if (found.isEmpty() && !silent)
        l.errorNodeNotFound();
    if (script && !found.isEmpty())
    {
        // Remembered now because the filter may remove it, and the report below needs one
        // offending node to describe.
        eNode* first = found[0];
        // Running backwards makes removal by overwriting with the last element work: that element
        // was already checked or is the one being removed. With [A, B, C] and B failing, C passes,
        // B is replaced by C and the pop leaves [A, C].
        for (int i = found.length() - 1; i >= 0; --i)
        {
            eNode* n = found[i];
            if (!(ScriptInstance::cast(n) && ScriptInstance::cast(n)->isKindOf(script)))
            {
                found[i] = found[found.length() - 1];
                found.pop();
            }
        }
        if (found.isEmpty())
            l.errorBadActorScript(ScriptInstance::cast(first), script);
    }
    // A stable sort keeps nodes of equal names in the order they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](eNode* a, eNode* b) { return std::strcmp(a->name.c_str(), b->name.c_str()) < 0; });
    // No match still yields an array, of length 0, so in this mode null only means an empty path.
    TRefArray* arr = new TRefArray(found.length());
    for (int i = 0; i < found.length(); ++i)
        setPtr(arr->data[i], mkRefObject(found[i]));
    arr->arrayType = elementType;
    arr->setScriptManaged(true);
    arr->addRef();
    return reinterpret_cast<eNode*>(arr);
}

void NodeRefLinker::multiLink(eArray<eNode*>* out, eNode* root, ScriptInstance* actor, const eString& name,
                              const eString& path, const eTypeInfo* type)
{
    if (path.length() == 0)
        return;
    NodeRefLinker l;
    l.collection = out;
    // The caller's array may already hold nodes, so only growth counts as a match.
    int before = out->length();
    l.startLink(root, actor, name, path.c_str(), type);
    if (out->length() == before)
        l.errorNodeNotFound();
}

eNode* NodeRefLinker::startLink(eNode* root, ScriptInstance* a, const eString& n, const char* p, const eTypeInfo* t)
{
    actor = a;
    path = p;
    name = n;
    type = t;
    // "/" alone names the root itself, which must still be of the wanted type. "/a/b" starts at
    // the root with "a/b", so its first segment is looked up among the root's children.
    if (p[0] == '/')
    {
        if (p[1] == 0)
        {
            eNode* r = isOf(root, type) ? root : nullptr;
            if (r && collection && collection->find(r) < 0)
                collection->add(r);
            return collection ? nullptr : r;
        }
        return root ? recursiveLink(root, p + 1) : nullptr;
    }
    return actor ? recursiveLink(actor, p) : nullptr;
}

eNode* NodeRefLinker::recursiveLink(eNode* node, const char* p)
{
    eNode* r = recursiveLinkInner(node, p);
    if (!collection)
        return r;
    if (r && collection->find(r) < 0)
        collection->add(r);
    return nullptr;
}

eNode* NodeRefLinker::recursiveLinkInner(eNode* node, const char* p)
{
    for (;;)
    {
        if (std::strcmp(p, ".") == 0)
            return node;
        // "../" must be caught here: the prefix case further down would climb and leave an empty
        // name to match against children. Only this final step checks the type; parents passed on
        // the way may be of any class.
        if (std::strcmp(p, "..") == 0 || std::strcmp(p, "../") == 0)
        {
            eNode* parent = node->getParent();
            if (!parent)
            {
                errorNoParentNode(p);
                return nullptr;
            }
            if (isOf(parent, type))
                return parent;
            std::string reason = std::string("node is not a ") + className(type) + ", found " + parent->getType()->name;
            error(reason.c_str(), p);
            return nullptr;
        }
        if (std::strcmp(p, "..*") == 0)
        {
            for (eNode* n = node->getParent(); n; n = n->getParent())
                if (isOf(n, type))
                    return n;
            errorNoParentNode(p);
            return nullptr;
        }
        // Each pass climbs one level and drops three characters, so "../../door" becomes "door"
        // two parents up.
        if (std::strncmp(p, "../", 3) == 0)
        {
            node = node->getParent();
            if (!node)
            {
                errorNoParentNode(p);
                return nullptr;
            }
            p += 3;
            continue;
        }
        break;
    }
    // Reached when a slash follows a consumed separator: "a//b" splits into "a" and "/b", and the
    // rest ends here.
    if (p[0] == '/')
    {
        panic("noderef syntax error: syntax confused with \"/\"", p);
        return nullptr;
    }
    if (std::strncmp(p, "*/*/", 4) == 0)
    {
        panic("noderef syntax error: confused with '*/*/'", p);
        return nullptr;
    }
    // The rest is tried on this node first, then the unchanged path on each child, which gives the
    // depth-first descent. A single search stops at the first hit; a collecting one walks the
    // whole subtree, since its calls return null.
    if (std::strncmp(p, "*/", 2) == 0)
    {
        if (eNode* r = recursiveLink(node, p + 2))
            return r;
        if (node->instanceOf(&eGroup::_TypeInfo))
        {
            eGroup* g = static_cast<eGroup*>(node);
            for (int i = 0; i < g->numChildren(); ++i)
                if (eNode* r = recursiveLink(g->getIthChild(i), p))
                    return r;
        }
        return nullptr;
    }
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return nullptr;

    // "room/door" gives the segment "room", which must be a group, and the rest "door", which must
    // be of the wanted type. The copy is needed because strmatch takes terminated text.
    const char* slash = std::strchr(p, '/');
    std::string segment = slash ? std::string(p, size_t(slash - p)) : std::string();
    const char* s = slash ? segment.c_str() : p;
    const char* rest = slash ? slash + 1 : nullptr;
    const eTypeInfo* wanted = slash ? &eGroup::_TypeInfo : type;
    eGroup* g = static_cast<eGroup*>(node);
    // Index loop: the children stay put while a path is resolved.
    for (int i = 0; i < g->numChildren(); ++i)
    {
        eNode* c = g->getIthChild(i);
        // A matching group whose inside lacks the rest does not end the search; with two groups
        // named "room", the door may be found in the second.
        if (isOf(c, wanted) && strmatch(c->name.c_str(), s))
        {
            if (!slash)
            {
                if (!collection)
                    return c;
                if (collection->find(c) < 0)
                    collection->add(c);
            }
            else if (eNode* r = recursiveLink(c, rest))
                return r;
        }
        // Passes p and not rest, because entering a "#" group consumes no segment: "door" also
        // finds a door inside "#geo".
        if (c->name.c_str()[0] == '#' && c->instanceOf(&eGroup::_TypeInfo))
            if (eNode* r = recursiveLink(c, p))
                return r;
    }
    return nullptr;
}

void NodeRefLinker::error(const char* reason, const char* context)
{
    if (_LinkMode == 2)
        return;
    eString actorName = actor ? actor->getFullName() : eString("<none>");
    eString scriptPath = actor && actor->script ? actor->script->sourceName : eString("<none>");
    char text[2048];
    int n = std::snprintf(text, sizeof text, "Failed to link: %s %s(\"%s\").\n\nreason: %s\n\nactor:  %s\nscript: %s",
                          className(type), name.c_str(), path.c_str(), reason ? reason : "node not found",
                          actorName.c_str(), scriptPath.c_str());
    // snprintf returns the length it wanted, not what it wrote. For a text of 3000 characters,
    // used is cut to 2047 and the context is dropped; a negative result counts as 0.
    size_t used = n < 0 ? 0 : std::min(size_t(n), sizeof text - 1);
    if (context && used < sizeof text - 1)
        std::snprintf(text + used, sizeof text - used, "\nlinker context: <%s>.", context);
    if (_LinkMode == 1)
        warningf(" ------------------------------------------------\nWARNING: %s\n"
                 " ------------------------------------------------",
                 text);
    else
        warningf("%s", text);
}

// The mode is reset before the report, since error would otherwise stay quiet in mode 2. This
// function returns normally, so its callers must leave the search themselves.
void NodeRefLinker::panic(const char* reason, const char* context)
{
    _LinkMode = 0;
    error(reason, context);
}

void NodeRefLinker::errorNoParentNode(const char* context) { error("No parent node for '..' command.", context); }

void NodeRefLinker::errorNodeNotFound() { error("Node not found.", nullptr); }

// found is null when the node is no ScriptInstance; the null script is then passed on for the
// "found" line.
void NodeRefLinker::errorBadActorScript(ScriptInstance* found, const Script* script)
{
    std::string reason = std::string("Bad actor script:\n - expected: \"") +
                         Script::getFullInheritancePath(script).c_str() + "\"\n - found: \"" +
                         Script::getFullInheritancePath(found ? found->script.get() : nullptr).c_str() + "\"\n";
    error(reason.c_str(), nullptr);
}
