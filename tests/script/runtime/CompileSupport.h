// Compiles a small source through the real driver (parse, both semantic
// passes, code generation) and runs its functions in an actor.
#pragma once

#include "core/Ref.h"
#include "script/compiler/Context.h"
#include "script/compiler/StxNode.h"
#include "script/compiler/errmgr.h"
#include "script/compiler/parse.h"
#include "script/compiler/scan.h"
#include "script/actor/Actor.h"
#include "script/compiler/CodeGen.h"
#include "script/vm/Fnct.h"
#include "script/vm/Opcodes.h"
#include "script/classes/Script.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The constructor does all the compiling, so a test checks ok() first, then calls run() and reads
// the fields. An actor exists only after a full compile with code generation; run() and the field
// readers depend on it.
struct CompiledScript
{
    Context ctx;
    eRef<Script> script;
    eRef<Actor> actor;
    StxNode* tree = nullptr;
    std::string fatal; // "<no fatal error>" when everything compiled
    std::string output;

    // generate false: the semantic passes alone.
    explicit CompiledScript(const std::string& text, bool generate = true)
    {
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        testing::internal::CaptureStdout();
        // A fatal error ends the steps at that point, so script and tree may still be null
        // afterwards.
        fatal = FATAL_TEXT({
            tree = parserParseText(&ctx, "t.def", text.c_str(), (long long)text.size());
            ctx.setSourceName("t.def");
            StxNode* decl = tree;
            while (decl && decl->kind != K_ACTOR && decl->kind != K_CLASS)
                decl = decl->next;
            script = check1Semantic(&ctx, tree, decl, nullptr);
            check2Semantic(&ctx, tree);
            if (generate)
                compile(&ctx, tree);
        });
        output = testing::internal::GetCapturedStdout();
        // The scanner is global while ctx belongs to this object, so the pointer must not outlive
        // it.
        scannerSetContext(nullptr);
        if (script && ok() && generate)
        {
            actor = new Actor();
            actor->setName("tester");
            actor->setScript(script);
            actor->setupFields(true);
            // The script itself stands as the root state and is the only active one; no state of
            // its own is entered.
            actor->activeStates[0] = script;
            actor->activeStateCount = 1;
        }
    }
    ~CompiledScript()
    {
        // The fields go first, while the script that describes them is still held. The members are
        // released after this body, the actor before the script and the context last.
        if (actor)
            actor->disposeFields();
        delete tree;
    }
    // A copy would delete the same tree twice.
    CompiledScript(const CompiledScript&) = delete;
    CompiledScript& operator=(const CompiledScript&) = delete;

    bool ok() const { return fatal == "<no fatal error>"; }
    // The compile errors' texts, positions taken off.
    std::vector<std::string> messages() const { return reportMessages(fatal); }

    // Gives null when no function has this name. The script must have passed the first semantic
    // pass.
    Fnct* fn(const char* name) const
    {
        for (Fnct* f : script->functions)
            if (f->name == name)
                return f;
        return nullptr;
    }
    // A copy of the function's code for byte comparisons, empty when the function is not found.
    std::vector<unsigned char> bytes(const char* name) const
    {
        Fnct* f = fn(name);
        return f ? std::vector<unsigned char>(f->code, f->code + f->length) : std::vector<unsigned char>();
    }
    // Runs a function of the root state to its end.
    int run(const char* name)
    {
        ShiftInfo2 s;
        return Fnct::exec(s, fn(name), actor, script, false, 0);
    }
    State* state(const char* name) const
    {
        for (State* s : script->states)
            if (s->name == name)
                return s;
        return nullptr;
    }
    // The name must be a field of the script, as the search result is used as an index unchecked.
    int field(const char* name) const { return script->fields[script->findField(name)].firstCell; }
    // k counts cells from the field's first one, so k = 1 reads the cell after it.
    int32_t intField(const char* name, int k = 0) const { return actor->fields[field(name) + k].i; }
    float floatField(const char* name, int k = 0) const { return actor->fields[field(name) + k].f; }
};
} // namespace
