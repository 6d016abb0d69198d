// The demo disc's navigation laboratory ("levels/navlab"), started by its
// folder so that its navigation data is generated while it loads: two
// floors split by a steep strip, two ledges across a gap, a steep ramp, a
// passage triangle, a jump point with its target, and a mesh lifted 20 above
// the floor in one corner for the "-n2c" check. The meshes never draw.
#pragma once

class eDiscWriter;

// Writes the level's scene and its settings.
void buildNavlabLevel(eDiscWriter& disc);
