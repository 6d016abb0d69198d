// What the modules below the compiler's back end ask of it: an actor gets
// its compiled script on demand, and the global pool compiles the scripts of
// its actor slots in one batch. The back end (script/codegen) installs both
// at start-up. Unset, no script is had: the lookup gives null and the batch
// compiles nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Script;

struct ScriptCompileHooks
{
    // The compiled script of a ".def" path or an inline ("?") source, from
    // the script cache or compiled now; null when it cannot be had. Not
    // counted: the cache keeps it.
    Script* (*factoryScript)(const eString& path) = nullptr;
    // Compiles several scripts in one batch; the function given second runs
    // between the batch's two phases. masterName names the compilation in
    // error reports.
    void (*compileMultiple)(const eArray<eString>& paths, void (*)(), const char* masterName) = nullptr;
};
extern ScriptCompileHooks theScriptCompileHooks;

// The installed lookup's answer, or null when none is installed.
inline Script* compiledScript(const eString& path)
{
    return theScriptCompileHooks.factoryScript ? theScriptCompileHooks.factoryScript(path) : nullptr;
}
