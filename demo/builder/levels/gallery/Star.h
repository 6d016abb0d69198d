// The demo level's collectable: a yellow star beside the bell, an actor of
// its own that a proxy loads from scripts/demo/star.def. The hero's power-up
// manager takes it when the bell rings; eaten, it hides until the level
// restarts.
#pragma once

class eGroup;

// Adds the proxy "star" under world, holding the star's mesh.
void addDemoStar(eGroup* world);
