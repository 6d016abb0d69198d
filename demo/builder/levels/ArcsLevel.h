// The arcs level ("levels/arcs"): an arc box crackling between two corners
// of a frame and the race-start countdown, both run by the level's script,
// and a statue that bursts into its stones and is put back.
#pragma once

class eDiscWriter;

void buildArcsLevel(eDiscWriter& disc);
