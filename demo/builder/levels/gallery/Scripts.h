// The demo disc's scripts and the scripted actors of the level.
#pragma once


class eDiscWriter;

class eGroup;

// Copies every script source under scripts/ to the disc (in the disc's
// lower-case names) and places the scripted actors in the level: each
// is a proxy naming its script, holding the mesh the actor carries once the
// game has loaded it in the proxy's place.
void addDemoScripts(eGroup* world, eDiscWriter& disc);
