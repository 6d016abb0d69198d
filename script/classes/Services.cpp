#include "script/classes/Services.h"

// Each installer lives beside what it installs, in the file named.
void installCompilerTypes(); // CompilerHooks.cpp: the compiler's native member table and type model
void installScriptFeatures(); // script/compiler/ScriptFeatures.cpp: the compiler extracts a script's features
void installScriptLoading(); // script/compiler/ScriptLoad.cpp: the compiler resolves types through the script cache
void installStaticPool(); // StaticPool.cpp: player slots, package gadgets and their restart

void registerScriptClassesServices()
{
    installCompilerTypes();
    installScriptFeatures();
    installScriptLoading();
    installStaticPool();
}
