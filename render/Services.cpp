#include "render/Services.h"

// Each installer lives beside what it installs, in the file named.
void installMorphFrameClock(); // DrawContext.cpp: morph modifiers count drawn frames
void installTexTransform(); // Texture.cpp: the draw context reads bound texture transforms

void registerRenderServices()
{
    installMorphFrameClock();
    installTexTransform();
}
