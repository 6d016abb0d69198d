#include "engine/scene/Services.h"

// Each installer lives beside what it installs, in the file named.
void installActionEvents(); // Scene.cpp: delayed actions wait on the current scene's events
void installObserverApply(); // Observer.cpp: the draw context applies the frame's observer
void installFogColour(); // Environment.cpp: the draw context reads a fog's colour
void installTransformWorldScale(); // Transform.cpp: mirrored transforms turn the face culling round
void installInstanceDrawing(); // MultiTransform.cpp: the draw context's instance batches reach the processor

void registerSceneServices()
{
    installActionEvents();
    installObserverApply();
    installFogColour();
    installTransformWorldScale();
    installInstanceDrawing();
}
