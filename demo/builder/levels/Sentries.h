// The demo disc's sentries yard ("levels/sentries", started by its folder):
// the riding level's slope with creatures that sense the hero, all made
// here: a sentry that turns and tilts to face the hero (a targeting
// controller with a pitch share) and lights one lamp while the hero stands
// in its view and another while the hero is within 300 of it, a beetle that
// walks straight across the yard at its speed, and a pond whose flock of 12
// fish (a boids gadget cloning the project's own fish mesh) swims round the
// pond and scatters when the hero comes near.
#pragma once

class eDiscWriter;

// Writes the level's scene, its fish mesh, settings and scripts; the
// horse's and the rider's files are the riding level's.
void buildSentriesLevel(eDiscWriter& disc);
