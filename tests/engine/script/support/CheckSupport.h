// Runs the semantic passes over a small source into a fresh script and keeps
// the reported messages (without their positions) and the listings printed.
#pragma once

#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/codegen/Check1.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Messages = std::vector<std::string>;

struct CheckedScript
{
    Context ctx;
    eRef<Script> script{new Script()};
    StxNode* tree = nullptr;
    Messages messages;
    std::string listing; // the feature listings ("  <...") printed
    std::string output;  // everything printed

    // passes: 1 for the first pass alone, 2 for both; name: the script's
    // class name.
    explicit CheckedScript(const std::string& text, int passes = 1, const char* name = "")
    {
        script->name = name;
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        testing::internal::CaptureStdout();
        tree = parserParseText(&ctx, "t.def", text.c_str(), (long long)text.size());
        script->sourceName = "t.def";
        ctx.setSourceName("t.def");
        ctx.begin(script);
        check1(tree, &ctx);
        if (passes > 1)
            check2(tree, &ctx);
        output = testing::internal::GetCapturedStdout();
        for (size_t pos = 0; pos < output.size();)
        {
            size_t end = output.find('\n', pos);
            if (end == std::string::npos)
                end = output.size();
            if (output.compare(pos, 3, "  <") == 0)
                listing += output.substr(pos, end - pos) + "\n";
            pos = end + 1;
        }
        messages = reportMessages(FATAL_TEXT(errmgrEnd("semantic check")));
        scannerSetContext(nullptr);
    }
    ~CheckedScript()
    {
        ctx.end();
        delete tree;
    }
    CheckedScript(const CheckedScript&) = delete;
    CheckedScript& operator=(const CheckedScript&) = delete;

    State* state(const char* name)
    {
        for (State* s : script->states)
            if (s->name == name)
                return s;
        return nullptr;
    }
    // The slot of the gadget of that name declared by the root state, or -1
    // (the implicit "anim" and "timer" come first when their classes are
    // linked in).
    int gadgetSlot(const char* name)
    {
        for (const GadgetDesc& g : script->gadgets)
            if (g.name == name)
                return g.index;
        return -1;
    }
    Fnct* slot(State* s, int n) { return script->functions[s->functionSlots[n]]; }
};
} // namespace
