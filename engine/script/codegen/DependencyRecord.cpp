#include "engine/script/codegen/DependencyRecord.h"

#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/classes/DeadlockDetector.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/codegen/PropertyPasses.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <memory>

namespace
{
// The first actor declaration of the tree, else its first class.
StxNode* findDeclaration(StxNode* root)
{
    for (StxNode* n = root; n; n = n->next)
        if (n->kind == K_ACTOR)
            return n;
    for (StxNode* n = root; n; n = n->next)
        if (n->kind == K_CLASS)
            return n;
    return nullptr;
}

bool isInline(const char* source) { return source && source[0] == '?'; }

// The last identifier of a dotted or slashed name.
eString lastName(const eString& name)
{
    int cut = -1;
    for (int i = 0; i < name.length(); ++i)
        if (name[i] == '.' || name[i] == '/')
            cut = i;
    return name.right(name.length() - cut - 1);
}
} // namespace

DependencyRecord::DependencyRecord(const eString& path) : context(new Context())
{
    // A parse that stops with a fatal report leaves no record to free the
    // context: it is given back here on the way out.
    std::unique_ptr<Context> own(context);
    context->setSourceName(path);
    ParseContext* previous = scannerGetContext();
    scannerSetContext(context);
    struct Restore
    {
        ParseContext* previous;
        ~Restore() { scannerSetContext(previous); }
    } restore{previous};
    root = parserParse(context, path.c_str());
    decl = findDeclaration(root);
    own.release();
}

DependencyRecord::~DependencyRecord()
{
    delete root;
    delete context;
}

const char* DependencyRecord::getDeclaredName() const
{
    return decl && decl->A && decl->A->name ? decl->A->name : "";
}

eString DependencyRecord::appendScriptNameToBase(const eString& name, const char* base)
{
    const eString b = base ? base : "";
    int cut = b.findLastChar('/');
    for (int i = cut + 1; i < b.length(); ++i)
        if (b[i] == '\\')
            cut = i;
    if (cut < 0)
        return name; // the base lies in no folder: neither does the name
    return b.left(cut) + "/" + name;
}

eString DependencyRecord::expandQualifiedName(StxNode* qname, const char* sourceName)
{
    eString name;
    for (StxNode* n = qname; n; n = n->next)
    {
        if (n != qname)
            name += "/";
        name += n->name ? n->name : "";
    }
    if (isInline(sourceName) || name.findChar('/') >= 0)
        return name;
    return appendScriptNameToBase(name, sourceName);
}

eString DependencyRecord::expandDottedName(const eString& dotted, const char* sourceName)
{
    eString name = dotted;
    name.replace('.', '/');
    if (isInline(sourceName) || name.findChar('/') >= 0)
        return name;
    return appendScriptNameToBase(name, sourceName);
}

eString DependencyRecord::getFullSuperNameNoExt() const
{
    if (!decl)
        return eString();
    if (decl->B)
        return expandQualifiedName(decl->B, getPath().c_str());
    const eString name = getDeclaredName();
    if (decl->kind == K_ACTOR)
        return name == "Actor" ? eString() : eString("scripts/Actor");
    return name == "Object" ? eString() : eString("scripts/Object");
}

void DependencyRecord::resolvePhase3_super_check1_addExternal()
{
    if (phase3Done)
        return;
    phase3Done = true;
    if (base)
        base->resolvePhase3_super_check1_addExternal();
    // A base compiled in this group was registered in the factory by its
    // own phase 3 just now; any other comes from the cache or is compiled.
    Script* baseScript = nullptr;
    eRef<eRefCounter> keepBase;
    const eString baseName = getFullSuperNameNoExt();
    if (!baseName.isEmpty())
    {
        keepBase = factoryScript(baseName + ".def");
        baseScript = static_cast<Script*>(keepBase.get());
    }
    script = check1Semantic(context, root, decl, baseScript);
    StrPoolHelper pool{script.get()};
    completeProperties(script.get(), &pool);
    linkProperties(script.get());
    optimizeProperties(script.get());
    context->clearNewFromCheck1Elements();
    theFactory.addExternal(getPath(), script.get(), &parseActor);
}

void DependencyRecord::resolvePhase4_check2_compile_optimize()
{
    if (phase4Done)
        return;
    phase4Done = true;
    if (base)
        base->resolvePhase4_check2_compile_optimize();
    Context::resolveDependencies();
    recloneScript(script.get());
    check2Semantic(context, root);
    compile(context, root);
    delete root;
    root = nullptr;
    decl = nullptr;
    detectDeadlocks(script.get());
}

void DependencyRecord::recloneScript(Script* s)
{
    Script* b = s ? s->superScript.get() : nullptr;
    if (!b)
        return;
    s->nodePaths = b->nodePaths;
    s->modelNodeRefs = b->modelNodeRefs;
    s->signalHandlers = b->signalHandlers;
    s->signalSources = b->signalSources;
    // The function maps were settled by the first passes: the derived one's
    // entries hold its overrides and stay; a slot the base gained since only
    // extends the map.
    // The shift targets alike: the base's were linked after the derived one
    // was cloned from it, and the code the two share names them by position;
    // the derived one's own linking comes next and adds behind them.
    for (int i = 0; i < b->states.length() && i < s->states.length(); ++i)
    {
        eArray<unsigned short>& mine = s->states[i]->functionSlots;
        const eArray<unsigned short>& theirs = b->states[i]->functionSlots;
        for (int k = mine.length(); k < theirs.length(); ++k)
            mine.add(theirs[k]);
        eArray<ShiftTarget>& myShifts = s->states[i]->shiftTargets;
        const eArray<ShiftTarget>& theirShifts = b->states[i]->shiftTargets;
        for (int k = myShifts.length(); k < theirShifts.length(); ++k)
            myShifts.add(theirShifts[k]);
    }
}

void DependencyRecord::notifyInfinityRecursion()
{
    // An implicit base closes a ring too (a root script declaring another
    // class is its own base): the declaration itself carries the report.
    if (StxNode* at = decl && decl->B ? decl->B : decl)
        at->notify("Circular extends (infinity recursion).");
    else
        errorf("%s: Circular extends (infinity recursion).", getPath().c_str());
}

bool DependencyRecord::checkIfDependencyUsesInImportList(const Context::ParsedDependency& d) const
{
    if (d.isImport || d.name.findChar('.') >= 0)
        return false;
    for (const Context::ParsedDependency& other : context->parsedDependencies)
        if (&other != &d && other.isImport && lastName(other.name) == d.name)
            return true;
    return false;
}

bool DependencyRecord::checkIfDependencyCanBeFoundInSuperChain(const Context::ParsedDependency& d) const
{
    if (d.name.findChar('.') >= 0)
        return false;
    for (const DependencyRecord* r = this; r; r = r->base)
        if (d.name == r->getDeclaredName())
            return true;
    return false;
}
