// Operations whose generation is not written yet: each stops the program.

#include "script/runtime/CodeGen.h"

#include "core/Log.h"
#include "script/compiler/StxNode.h"

// The cast to void marks the named node as used; the bool is left unnamed and needs no such line.
ExtType* ConvertToCode::processFnInvoke(StxNode* n, bool)
{
    (void)n;
    errorfAt("compile", __LINE__, "processFnInvoke: not compiled yet.");
}

// The trailing 0 in the message distinguishes a stop here from one in processFnInvoke.
ExtType* ConvertToCode::processFnInvoke0(StxNode* n, bool)
{
    (void)n;
    errorfAt("compile", __LINE__, "processFnInvoke0: not compiled yet.");
}

ExtType* ConvertToCode::processCtor(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processCtor: not compiled yet.");
}

ExtType* ConvertToCode::processShift(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processShift: not compiled yet.");
}

ExtType* ConvertToCode::processYield(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processYield: not compiled yet.");
}

ExtType* ConvertToCode::processOwner(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processOwner: not compiled yet.");
}

ExtType* ConvertToCode::processSuper(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processSuper: not compiled yet.");
}

ExtType* ConvertToCode::processAfter(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processAfter: not compiled yet.");
}

ExtType* ConvertToCode::processSignal(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processSignal: not compiled yet.");
}

ExtType* ConvertToCode::processNew(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processNew: not compiled yet.");
}

ExtType* ConvertToCode::processNewArray(StxNode* n)
{
    (void)n;
    errorfAt("compile", __LINE__, "processNewArray: not compiled yet.");
}

// No argument is read, so null pointers among them make no difference to the outcome.
void ConvertToCode::putPST(unsigned char, const eTypeInfo*, const char*, StxNode*, StxNode*, bool, ExtType*)
{
    errorfAt("compile", __LINE__, "putPST: not compiled yet.");
}
