// The demo level's animated node.
#pragma once

class eGroup;

// Puts the grey box of the gallery on a pivot that plays the track
// "turnAndBob": a full turn about the vertical and a bob up and down every
// 60 animation frames (two seconds).
void addAnimatedNodes(eGroup* world);
