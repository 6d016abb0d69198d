#include "engine/script/classes/Services.h"

// Each installer lives beside what it installs, in the file named.
void installCompilerTypes(); // CompilerHooks.cpp: the compiler's native member table and type model
void installStaticPool(); // StaticPool.cpp: player slots, package gadgets and their restart

void registerScriptClassesServices()
{
    installCompilerTypes();
    installStaticPool();
}
