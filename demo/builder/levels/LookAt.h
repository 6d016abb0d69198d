// The demo disc's look-at ride ("levels/lookat", started by its folder): the
// riding level's slope, the hero horse turning its head (a pad look-at on
// the neck's last bone), and beside the way, all made here: a long-necked
// statue whose neck follows the hero, a bell that asks to be looked at
// ("lookAtMe") from frame 120, a lantern that would like a glance
// ("lookAtMePlease"), and a weather vane turned by its script every 90
// frames.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings and scripts; the horse's and the
// rider's files are the riding level's.
void buildLookAtLevel(eDiscWriter& disc);
