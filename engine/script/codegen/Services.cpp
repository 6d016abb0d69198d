#include "engine/script/codegen/Services.h"

// Each installer lives beside what it installs, in the file named.
void installScriptFeatures(); // ScriptFeatures.cpp: the type model extracts a script's features
void installScriptLoading(); // ScriptLoad.cpp: type resolution, actors and the global pool get scripts from the cache

void registerScriptCodegenServices()
{
    installScriptFeatures();
    installScriptLoading();
}
