// Code generation of statements: assignment, if, while and return.

#include "script/runtime/CodeGen.h"

#include "core/Log.h"
#include "script/compiler/StxNode.h"

// The stop comes before either side of the assignment is visited, so errors within them are not
// reported.
ExtType* ConvertToCode::processAssign(StxNode*)
{
    errorfAt("compile", __LINE__, "processAssign: not compiled yet.");
}

ExtType* ConvertToCode::processIfThenElse(StxNode*)
{
    errorfAt("compile", __LINE__, "processIfThenElse: not compiled yet.");
}

// Neither condition nor body is walked before the stop.
ExtType* ConvertToCode::processWhile(StxNode*)
{
    errorfAt("compile", __LINE__, "processWhile: not compiled yet.");
}

ExtType* ConvertToCode::processReturn(StxNode*)
{
    errorfAt("compile", __LINE__, "processReturn: not compiled yet.");
}

