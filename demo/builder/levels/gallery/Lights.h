// The demo level's lights.
#pragma once

class eGroup;

// Puts the gallery under an environment lit by a sun.
void addDemoLights(eGroup* world);
