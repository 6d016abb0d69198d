// A script actor class compiled from source for the game benchmarks, and
// the actors made of it (ended and taken out of their scene at the end).
#pragma once

#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/codegen/Context.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

// Compiles one source text when constructed, then makes actors that run the resulting script. The
// construction steps depend on their order: the parse yields the tree, the first semantic pass
// turns it into the script, and the second pass and code generation work on the same tree and
// context. Each actor made is also kept in a list, so it stays alive until the destructor ends it
// and takes it out of its parent.
struct ActorClass
{
    explicit ActorClass(const std::string& source)
    {
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "bench.def", source.c_str(), (long long)source.size());
        ctx.setSourceName("bench.def");
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
    }
    ~ActorClass()
    {
        // Runs before the members are destroyed, so script and ctx still exist while the actors
        // end.
        for (eRef<Actor>& a : actors)
        {
            a->end();
            if (a->getParent())
                a->getParent()->detachChild(a.get());
            a->disposeFields();
        }
        delete tree;
    }
    Actor* make(eScene* scene, const ePoint3& at)
    {
        eRef<Actor> a = new Actor();
        a->setName("animal");
        a->setScript(script);
        a->setupFields(true);
        a->activeStates[0] = script;
        a->activeStateCount = 1;
        scene->attachChild(a.get(), -1);
        a->setInitialPos(at);
        // Both transforms are set by hand, so the world position is right before the scene
        // updates.
        a->localSRP = a->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        actors.push_back(a);
        return a.get();
    }
    template <class G>
    static G* gadget(Actor* a)
    {
        for (int i = 0; i < a->gadgets.length(); ++i)
            if (Gadget* g = a->gadgets[i].get(); g && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }

    // Declared first and so destroyed last, after the actors and the script.
    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    std::vector<eRef<Actor>> actors;
};
