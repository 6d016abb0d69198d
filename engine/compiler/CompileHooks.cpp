/*
 * Defines the one shared hook table; both pointers start null.
 */
#include "engine/compiler/CompileHooks.h"

ScriptCompileHooks theScriptCompileHooks;
