/*
 * Loads scripts and actors through the resource factory and drives compilation when a script is
 * not cached. factoryScript asks the factory, which calls parseActor on a miss. parseActor opens a
 * Batch, gathers the script and its bases with buildDependencyChain, and hands the records to
 * compileDependencyList, which adds further dependencies and runs the phases. compileMultiple does
 * the same for several paths at once. The records live only as long as their Batch, while scripts
 * are reference counted.
 */
#include "engine/script/codegen/ScriptLoad.h"

#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/compiler/CompileHooks.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/errmgr.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/DependencyRecord.h"
#include "engine/script/classes/Script.h"

namespace
{
// One batch of records for the length of one compilation; the records, the
// master file name and the memory scope are given back however the
// compilation ends (a fatal error in tests ends it by an exception).
struct Batch
{
    eArray<DependencyRecord*> records;
    eString savedMaster;
    bool memoryScope;

    // The old master name is copied before the new one is set, so nested compilations restore the
    // name of the one around them.
    Batch(const char* master, bool openScope) : savedMaster(errmgrGetMasterFileName()), memoryScope(openScope)
    {
        if (memoryScope)
        {
            static eMemoryTracker::Entry* cache = nullptr;
            eMemoryTracker::push("compileScript", cache);
        }
        errmgrSetMasterFileName(master);
    }
    ~Batch()
    {
        for (DependencyRecord* r : records)
            delete r;
        // The name must outlive the reports: restore it from our copy.
        static eString restored;
        restored = savedMaster;
        errmgrSetMasterFileName(restored.c_str());
        if (memoryScope)
            eMemoryTracker::pop();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// Compares records by identity; buildDependencyChain uses it to tell a cycle from a base that is
// merely shared.
bool inChain(const eArray<DependencyRecord*>& chain, const DependencyRecord* r)
{
    for (const DependencyRecord* c : chain)
        if (c == r)
            return true;
    return false;
}

bool isCompiled(const eString& path) { return theFactory.find(path, &parseActor) != nullptr; }

// The compiled script, not counted (the factory keeps it).
Script* compiledScriptOf(const eString& path)
{
    // The temporary reference ends with this statement, so the raw pointer is good only while the
    // factory holds the script.
    eRefCounter* s = factoryScript(path).get();
    return s && s->instanceOf(&Script::_TypeInfo) ? static_cast<Script*>(s) : nullptr;
}
// Exists because the type hook wants an eRefCounter pointer where the compile hook takes a Script
// pointer.
eRefCounter* scriptForCompiler(const eString& path) { return compiledScriptOf(path); }

eRef<eRefCounter> loadActorPrototype(const char* path) { return eRef<eRefCounter>(Actor::load(path).get()); }

// "a.def?variant" is "a.def"; an inline source keeps its leading "?".
eString scriptKey(const eString& path)
{
    // Searching from index 1 passes over a leading "?". For "a.def?x" q is 5, and left(5) gives
    // "a.def".
    const int q = path.length() > 1 ? path.findChar('?', 1) : -1;
    return q > 0 ? path.left(q) : path;
}
} // namespace

void installScriptLoading()
{
    theExtTypeHooks.factoryScript = &scriptForCompiler;
    theScriptCompileHooks.factoryScript = &compiledScriptOf;
    theScriptCompileHooks.compileMultiple = &compileMultiple;
}

eRef<eRefCounter> factoryScript(const eString& path)
{
    return theFactory.get(scriptKey(path), &parseActor);
}

void cacheScript(const eString& path, Script* script)
{
    const eString key = eFS::standardizeFilePath(scriptKey(path), eFS::LCO_LOWER);
    for (eFactory::CacheEntry& e : theFactory.entries)
        if (e.loader == &parseActor && e.name == key)
        {
            // Replacing the object in place avoids a second entry under the same key.
            e.object = script;
            return;
        }
    theFactory.addExternal(key, script, &parseActor);
}

eRef<eRefCounter> factoryScript(const char* path) { return factoryScript(eString(path ? path : "")); }

eRef<Actor> factoryActor(const char* path)
{
    eRef<eRefCounter> a = theFactory.clone(eString(path ? path : ""), &loadActorPrototype);
    // Checked before the cast below; a failed clone or an object of another type gives an empty
    // reference.
    if (!a || !a->instanceOf(&Actor::_TypeInfo))
        return eRef<Actor>();
    return eRef<Actor>(static_cast<Actor*>(a.get()));
}

eRef<eRefCounter> parseActor(const char* path)
{
    // Counts the parseActor calls in progress. Compiling one script can request another through
    // the factory, which leads back here.
    static int reenterDepth = 0;
    const eString p = path ? path : "";
    if (reenterDepth > 0)
        dprintf("INFO: reentering parseActor(): %s\n", p.c_str());
    struct Depth
    {
        Depth() { ++reenterDepth; }
        ~Depth() { --reenterDepth; }
    } depth;
    // Depth is declared earlier, so the counter already includes this call: 1 means the outermost
    // one, and only that opens a memory scope. The batch is also destroyed before the counter
    // drops.
    Batch batch(p.c_str(), reenterDepth == 1);
    DependencyRecord* record = buildDependencyChain(batch.records, p);
    compileDependencyList(batch.records, nullptr);
    // A direct call for a script compiled already answers the cached one.
    if (!record)
        return eRef<eRefCounter>(theFactory.find(p, &parseActor));
    // The reference is made before the batch deletes its records, so the script outlives them.
    return eRef<eRefCounter>(record->getScript());
}

void compileMultiple(const eArray<eString>& paths, void (*between)(), const char* masterName)
{
    Batch batch(masterName ? masterName : "", true);
    // The returned record is not needed; a path already compiled or already in the batch adds
    // nothing.
    for (const eString& p : paths)
        buildDependencyChain(batch.records, p);
    compileDependencyList(batch.records, between);
}

DependencyRecord* findDependencyRecordByName(eArray<DependencyRecord*>& batch, const eString& path)
{
    // Both sides are standardized and lowered, so differently spelled paths to one file share a
    // record.
    const eString key = eFS::standardizeFilePath(path, eFS::LCO_LOWER);
    for (DependencyRecord* r : batch)
        if (eFS::standardizeFilePath(r->getPath(), eFS::LCO_LOWER) == key)
            return r;
    return nullptr;
}

DependencyRecord* buildDependencyChain(eArray<DependencyRecord*>& batch, const eString& path)
{
    // Both early returns come before errmgrBegin, which keeps it paired with the errmgrEnd below.
    if (isCompiled(path))
        return nullptr;
    if (DependencyRecord* r = findDependencyRecordByName(batch, path))
        return r;
    errmgrBegin();
    DependencyRecord* first = new DependencyRecord(path);
    batch.add(first);
    // Holds just the records made by this call, whereas batch may also hold those of earlier
    // calls.
    eArray<DependencyRecord*> chain;
    chain.add(first);
    // Follows the bases upwards. If A extends B and B extends C, with C compiled, the batch gains
    // A and B and the loop stops at C.
    for (DependencyRecord* current = first;;)
    {
        const eString base = current->getFullSuperNameNoExt();
        if (base.isEmpty())
            break;
        const eString basePath = base + ".def";
        if (isCompiled(basePath))
            break; // phase 3 takes it from the cache
        if (DependencyRecord* known = findDependencyRecordByName(batch, basePath))
        {
            // A known record outside this chain had its own bases gathered when it was added, so
            // the walk can stop. One inside the chain closes a cycle, as when A extends B and B
            // extends A; it is reported, and the break keeps the loop finite.
            current->base = known;
            if (inChain(chain, known))
                current->notifyInfinityRecursion();
            break;
        }
        DependencyRecord* next = new DependencyRecord(basePath);
        current->base = next;
        batch.add(next);
        chain.add(next);
        current = next;
    }
    errmgrEnd("buildDependencyChain");
    return first;
}

void compileDependencyList(eArray<DependencyRecord*>& batch, void (*between)())
{
    // The batch grows while it is walked.
    for (int i = 0; i < batch.length(); ++i)
    {
        DependencyRecord* r = batch[i];
        for (int k = 0; k < r->context->parsedDependencies.length(); ++k)
        {
            const Context::ParsedDependency& d = r->context->parsedDependencies[k];
            // Names resolved by the imports or the super chain need no record of their own; the
            // others are expanded relative to the script's path.
            if (r->checkIfDependencyUsesInImportList(d) || r->checkIfDependencyCanBeFoundInSuperChain(d))
                continue;
            buildDependencyChain(batch, DependencyRecord::expandDottedName(d.name, r->getPath().c_str()) + ".def");
        }
    }
    // The whole batch finishes this phase before any record enters phase 4, so scripts that refer
    // to each other find phase 3 done on both sides.
    for (int i = 0; i < batch.length(); ++i)
        batch[i]->resolvePhase3_super_check1_addExternal();
    if (between)
        between();
    for (int i = 0; i < batch.length(); ++i)
        batch[i]->resolvePhase4_check2_compile_optimize();
}
