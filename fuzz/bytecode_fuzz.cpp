// Compiled script code as stored: the check every function's code passes
// before it can run, the instruction walk of code visitors, the listing of
// the code with the names of a script, the dialogue gadgets' tag check
// (which reads the string pool at the code's indices) and the deadlock check
// over it.
#include "FuzzSupport.h"

#include "engine/script/vm/CodeAction2.h"
#include "engine/script/classes/DeadlockDetector.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "game/sound/TagCheckerInterface.h"

#include <cstdint>
#include <ostream>
#include <streambuf>

namespace
{
// The checked gadget counts its checks; gadget 0 of the code is the gadget.
struct FuzzTagChecker : eTagCheckerInterface
{
    int checks = 0;
    void checkTag(const eString&, const eString&, State*) override { ++checks; }
    void checkAnim(const eString&, int, State*) override { ++checks; }
};
struct FuzzTagWalk : eTextWriterTagChecker
{
    using eTextWriterTagChecker::eTextWriterTagChecker;
    int getGadget(unsigned short index) override
    {
        target = index == 0 ? gadget : nullptr;
        return 0;
    }
};

struct NullBuffer : std::streambuf
{
    int overflow(int c) override { return c; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInstallFatalHandler();
    if (size < 2)
        return 0;
    static eRef<Script> state = [] {
        Script* s = new Script();
        s->name = "Fuzz";
        State* child = new State();
        child->name = "@1";
        s->registerState(child);
        s->addChild(child);
        s->shiftTargets.add(ShiftTarget{1, 0});
        s->shiftTargets.add(ShiftTarget{7, 3});
        s->signalSources.add("sig");
        s->modelNodeRefs.add(ModelNodeRef{"head", "head*"});
        s->functionSlots.add(0);
        return eRef<Script>(s);
    }();
    static NullBuffer nothing;
    static std::ostream discard(&nothing);
    fuzzRun([&] {
        eRef<Fnct> f(new Fnct("fuzz", stdExtType(T_VOID)));
        // The first two bytes choose the frame: argument and local cells.
        for (int i = 0; i < data[0] % 17; ++i)
            f->addArg(stdExtType(T_INT));
        for (int i = 0; i < data[1] % 9; ++i)
            f->addLocal(stdExtType(T_VEC3F));
        f->setData(data + 2, int(size - 2));
        CodeAction2 visitor;
        f->traverse(visitor, state);
        f->dumpHeader(discard, 0);
        f->dump(state, state, discard, 2, false);
        f->dump(nullptr, nullptr, discard, 0, true);
        static eRef<FuzzTagChecker> checked(new FuzzTagChecker());
        FuzzTagWalk walk(checked.get());
        walk.state = state;
        walk.processFnct(f, state);
        // The deadlock check walks the code as the script's enter block.
        state->standardFunctions[FN_ENTER] = f;
        struct Clear
        {
            ~Clear() { state->standardFunctions[FN_ENTER] = nullptr; }
        } clear;
        detectDeadlocks(state);
    });
    return 0;
}
