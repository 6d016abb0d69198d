// Code generation of operators.

#include "script/runtime/CodeGen.h"

#include "core/Log.h"
#include "script/compiler/StxNode.h"

// The node is not read before the stop, so the outcome is the same for any operator.
ExtType* ConvertToCode::processBinOp(StxNode*)
{
    errorfAt("compile", __LINE__, "processBinOp: not compiled yet.");
}

ExtType* ConvertToCode::processUnOp(StxNode*)
{
    errorfAt("compile", __LINE__, "processUnOp: not compiled yet.");
}

