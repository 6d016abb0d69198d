#include "script/compiler/CompileHooks.h"

ScriptCompileHooks theScriptCompileHooks;
