// DependencyRecord: one script source while a group of scripts compiles
// together. It owns the source's compiler context and parsed tree, knows its
// declaration and the record of its base script when that base is compiled in
// the same group, and carries the script through two phases:
//   phase 3: base script, first semantic pass, properties, registration of
//            the script in the factory under its path;
//   phase 4: dependencies, base tables copied again, second semantic pass,
//            code generation, deadlock check.
// A base record always runs each phase before the records derived from it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/codegen/Context.h"

class Script;
class StxNode;

class DependencyRecord
{
public:
    // Parses the source at path (a parse error stops the program).
    explicit DependencyRecord(const eString& path);
    ~DependencyRecord();
    DependencyRecord(const DependencyRecord&) = delete;
    DependencyRecord& operator=(const DependencyRecord&) = delete;

    const eString& getPath() const { return context->sourceName; }
    // The compiled script (set by phase 3), or null.
    Script* getScript() const { return script.get(); }
    // The declared class or actor name.
    const char* getDeclaredName() const;

    // The base script's full name without ".def": the declared base, or
    // "scripts/Actor" for an actor and "scripts/Object" for a class; empty
    // for the actor "Actor" and the class "Object".
    eString getFullSuperNameNoExt() const;
    // The identifiers of qname joined with "/"; a single name lies in the
    // folder of sourceName unless that source is inline ("?...").
    static eString expandQualifiedName(StxNode* qname, const char* sourceName);
    // The same for a dependency's name as the parser keeps it ("a.b.c").
    static eString expandDottedName(const eString& dotted, const char* sourceName);
    // The folder of base (up to its last separator) + "/" + name; name alone
    // when base has no folder.
    static eString appendScriptNameToBase(const eString& name, const char* base);

    void resolvePhase3_super_check1_addExternal();
    void resolvePhase4_check2_compile_optimize();
    // Replaces the derived script's copies of its base's tables with the
    // base's current ones (the base's second pass and code generation have
    // added to them since the derived script was cloned).
    static void recloneScript(Script* script);

    // "Circular extends (infinity recursion)." on the declared base name, or
    // on the declaration when the base that closes the ring is implicit.
    void notifyInfinityRecursion();
    // Whether the dependency needs no compilation of its own: a single name
    // matching the last name of one of this source's imports, or the name of
    // a script along this record's base chain.
    bool checkIfDependencyUsesInImportList(const Context::ParsedDependency& d) const;
    bool checkIfDependencyCanBeFoundInSuperChain(const Context::ParsedDependency& d) const;

    DependencyRecord* base = nullptr;
    StxNode* root = nullptr;
    StxNode* decl = nullptr;
    Context* context;
    bool phase3Done = false;
    bool phase4Done = false;

private:
    eRef<Script> script;
};
