// The demo disc's training ride ("levels/training"), a level of its own on
// the riding slope, started by its folder: a row of stars laid along the
// spline "+training1" before the first of two obstacles, which the horse
// collects by riding through them; a train of arrows on the ground leading
// to the next obstacle; and a second horse, a computer rider racing through
// three numbered checkpoints beside the course.
#pragma once

class eDiscWriter;

// Writes the level's scene and settings, the hero's, the course's, the
// star's and the rival's scripts, the star's model and the arrow's effect
// object.
void buildTrainingLevel(eDiscWriter& disc);
