// Code generation of data access: variables, members, elements, literals,
// conversions, initialisers and postfix operations.

#include "script/runtime/CodeGen.h"

#include "core/Log.h"
#include "script/compiler/StxNode.h"

// errorfAt ends the program, so no return statement follows and a caller gets no type to work
// with.
ExtType* ConvertToCode::getDataFromVar(StxNode*)
{
    // __LINE__ expands to the line of this call, which lets the report lead straight to the
    // function that was reached. The "compile" tag is shared, so the name in the text tells the
    // functions apart.
    errorfAt("compile", __LINE__, "getDataFromVar: not compiled yet.");
}

ExtType* ConvertToCode::processVariable(StxNode*)
{
    errorfAt("compile", __LINE__, "processVariable: not compiled yet.");
}

ExtType* ConvertToCode::processAccess(StxNode*)
{
    errorfAt("compile", __LINE__, "processAccess: not compiled yet.");
}

ExtType* ConvertToCode::processArrayAccess(StxNode*)
{
    errorfAt("compile", __LINE__, "processArrayAccess: not compiled yet.");
}

// Being void changes nothing for the caller: control does not come back, and no opcode is added
// before the stop.
void ConvertToCode::putGetOpcodeUsingDataSource(StxNode*, int, int)
{
    errorfAt("compile", __LINE__, "putGetOpcodeUsingDataSource: not compiled yet.");
}

void ConvertToCode::emitPutLocal(ExtType*, int, int)
{
    errorfAt("compile", __LINE__, "emitPutLocal: not compiled yet.");
}

void ConvertToCode::emitPutField(ExtType*, int, int)
{
    errorfAt("compile", __LINE__, "emitPutField: not compiled yet.");
}

void ConvertToCode::putDataToVar(StxNode*)
{
    errorfAt("compile", __LINE__, "putDataToVar: not compiled yet.");
}

ExtType* ConvertToCode::processLiteral(StxNode*)
{
    errorfAt("compile", __LINE__, "processLiteral: not compiled yet.");
}

ExtType* ConvertToCode::processLocal(StxNode*)
{
    errorfAt("compile", __LINE__, "processLocal: not compiled yet.");
}

ExtType* ConvertToCode::processCast(StxNode*)
{
    errorfAt("compile", __LINE__, "processCast: not compiled yet.");
}

ExtType* ConvertToCode::makeCast(StxNode*, StxNode*)
{
    errorfAt("compile", __LINE__, "makeCast: not compiled yet.");
}

// Neither true nor false comes back, so the call cannot serve as a test of whether two types
// convert.
bool ConvertToCode::convertTo0(ExtType*, ExtType*, StxNode*, bool)
{
    errorfAt("compile", __LINE__, "convertTo0: not compiled yet.");
}

bool ConvertToCode::convertTo(ExtType*, ExtType*, StxNode*, const char*, bool)
{
    errorfAt("compile", __LINE__, "convertTo: not compiled yet.");
}

// The parameters are unnamed because the body reads none of them, which also avoids
// unused-parameter warnings.
ExtType* ConvertToCode::processTreeAndConvertTo(StxNode*, ExtType*, const char*, bool)
{
    errorfAt("compile", __LINE__, "processTreeAndConvertTo: not compiled yet.");
}

ExtType* ConvertToCode::compileInitializerR(StxNode*, ExtType*)
{
    errorfAt("compile", __LINE__, "compileInitializerR: not compiled yet.");
}

ExtType* ConvertToCode::processPostfix(StxNode*)
{
    errorfAt("compile", __LINE__, "processPostfix: not compiled yet.");
}

