// Compiled script code as stored: the check every function's code passes
// before it can run, and the instruction walk of code visitors.
#include "FuzzSupport.h"

#include "script/runtime/CodeAction2.h"
#include "script/runtime/ExtType.h"
#include "script/runtime/Fnct.h"
#include "script/runtime/State.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInstallFatalHandler();
    if (size < 2)
        return 0;
    static eRef<State> state = [] {
        State* s = new State();
        s->shiftTargets.add(ShiftTarget{1, 0});
        return eRef<State>(s);
    }();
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
    });
    return 0;
}
