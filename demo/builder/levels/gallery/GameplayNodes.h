// The demo level's gameplay nodes: a walker that follows a path, and a zone
// on the path that raises a flag while the walker is inside it.
#pragma once

class eGroup;

// Adds the path ("walkPath", a loop in front of the boxes), the walker (an
// actor named "walker" whose track follows the path; the game gives it its
// script class), the zone ("flagZone") and the flag it shows ("flag").
void addGameplayNodes(eGroup* world);
