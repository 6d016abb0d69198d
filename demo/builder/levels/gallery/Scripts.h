// The gallery's scripted actors: the spinner and the bell, each a proxy
// naming its script (scripts/demo/spinner.def, bell.def).
#pragma once

class eGroup;

// Places the scripted actors in the level: each is a proxy naming its
// script, holding the mesh the actor carries once the game has loaded it in
// the proxy's place.
void addDemoScripts(eGroup* world);
