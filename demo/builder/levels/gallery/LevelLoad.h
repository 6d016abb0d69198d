// What the level load pipeline shows in the demo level: a lantern prop that a
// proxy loads from its own file, and a patch of instanced grass.
#pragma once

class eDiscWriter;
class eGeoSet;
class eGroup;
class eMaterial;
class ePoint3;
struct eRGBAColor;

// Adds the proxy and the grass under parent and writes the prop's file and
// the prop degradation table through disc.
void addDemoLevelLoad(eGroup* parent, eDiscWriter& disc);
