#include "script/models/Services.h"

// Each installer lives beside what it installs, in the file named.
void installModelReload(); // ModelSet.cpp: texture reloads reach the models' materials

void registerScriptModelsServices()
{
    installModelReload();
}
