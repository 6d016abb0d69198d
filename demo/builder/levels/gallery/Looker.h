// The demo level's looker: a scripted actor of the hero's assembled kind
// (scripts/demo/Looker.def) whose states play its animation tracks through
// the animation gadget.
#pragma once

class eDiscWriter;
class eGroup;

// Writes the looker's animation list ("hero/#pva/looker.pva": the hero's
// clips as "idle" and "look") and places the proxy that loads the actor of
// its script at the front left of the gallery.
void addDemoLooker(eGroup* world, eDiscWriter& disc);
