// The demo disc's walking course: a level of its own ("levels/course") in
// the units of the character physics (a character is 115 high), laid out
// along -y from the start point: a ramp up to a ledge, a drop, a step, a
// wall along the way, a platform moving to and fro on a track across the
// way, and a pool. Its hero walks under the pad: the walking controller
// with its contact history, the pad gadget and a box, drawn as a plain
// block; it writes the contacts it meets to the log.
#pragma once

class eDiscWriter;

// Writes the level's scene, its hero script and the hero's block.
void buildCourseLevel(eDiscWriter& disc);

// The level's disk name.
extern const char* const kCourseLevel;
