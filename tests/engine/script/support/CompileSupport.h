// Compiles a small source through the real driver (parse, both semantic
// passes, code generation) and runs its functions in an actor.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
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
        scannerSetContext(nullptr);
        if (script && ok() && generate)
        {
            actor = new Actor();
            actor->setName("tester");
            actor->setScript(script);
            actor->setupFields(true);
            actor->activeStates[0] = script;
            actor->activeStateCount = 1;
        }
    }
    ~CompiledScript()
    {
        if (actor)
            actor->disposeFields();
        delete tree;
    }
    CompiledScript(const CompiledScript&) = delete;
    CompiledScript& operator=(const CompiledScript&) = delete;

    bool ok() const { return fatal == "<no fatal error>"; }
    // The compile errors' texts, positions taken off.
    std::vector<std::string> messages() const { return reportMessages(fatal); }

    Fnct* fn(const char* name) const
    {
        for (Fnct* f : script->functions)
            if (f->name == name)
                return f;
        return nullptr;
    }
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
    int field(const char* name) const { return script->fields[script->findField(name)].firstCell; }
    int32_t intField(const char* name, int k = 0) const { return actor->fields[field(name) + k].i; }
    float floatField(const char* name, int k = 0) const { return actor->fields[field(name) + k].f; }
};
// A fresh current scene holding one compiled actor, run the way the game
// runs it (begin, restart, launch); ending the world ends the actor and
// brings the previous scene back.
struct ScriptActorWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    CompiledScript* compiled = nullptr;
    Actor* actor = nullptr;
    float t = 0.0f;
    bool begun = false;

    ScriptActorWorld() { scene->setAsCurrent(); }
    ScriptActorWorld(const ScriptActorWorld&) = delete;
    ScriptActorWorld& operator=(const ScriptActorWorld&) = delete;
    ~ScriptActorWorld()
    {
        if (actor && begun)
            actor->end();
        if (actor)
            scene->detachChild(actor);
        delete compiled;
        eScene::currentScene = previous;
    }
    // Compiles source into the scene's actor; false when it did not compile.
    bool compileActor(const std::string& source)
    {
        compiled = new CompiledScript(source);
        EXPECT_TRUE(compiled->ok()) << compiled->fatal;
        actor = compiled->actor.get();
        if (actor)
            scene->attachChild(actor, -1);
        return actor != nullptr;
    }
    void begin()
    {
        actor->begin();
        begun = true;
        scene->restart(nullptr);
        actor->launch();
    }
    void step(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
        {
            t += dt;
            scene->update(dt, t);
        }
    }
    // The actor's first gadget of class G.
    template <class G>
    G* gadget() const
    {
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }
};

} // namespace
