// The demo disc's scripted-flow level ("levels/flow"): a lamp and a beacon
// on posts whose flow diagrams (named by property files: the lamp's class
// file and the level's file) set persistent values after a while, which
// the actors answer by turning their bars; and a porter that, a little
// later, changes to the second level of the table through the level
// changer. Its sources are under demo/media (scripts/demo/Lamp.def,
// Beacon.def, Porter.def, Lamp.exaprops, levels/flow/).
#pragma once

class eDiscWriter;

// Writes the level's scene, its settings and its property files and
// diagrams (copied from their sources).
void buildFlowLevel(eDiscWriter& disc);
