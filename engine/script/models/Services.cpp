#include "engine/script/models/Services.h"

// Each installer lives beside what it installs, in the file named.
void installModelReload(); // ModelSet.cpp: texture reloads reach the models' materials
void installActorModelSets(); // ModelSet.cpp: actors of a "models" script come from the shared sets
void installActorModelCaches(); // ModelCache.cpp: actors hold, copy and switch their model caches
void installAnimPrefix(); // Anim.cpp: the actor listing names an actor's animation

void registerScriptModelsServices()
{
    installModelReload();
    installActorModelSets();
    installActorModelCaches();
    installAnimPrefix();
}
