#include "engine/render/Services.h"

// Each installer lives beside what it installs, in the file named.
void installMorphFrameClock(); // DrawContext.cpp: morph modifiers count drawn frames

void registerRenderServices()
{
    installMorphFrameClock();
}
