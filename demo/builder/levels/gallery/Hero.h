// The demo levels' hero: an animated character that the hero script
// assembles from a base and clips this builder writes to the disc, standing
// at the level's start point.
#pragma once

class eDiscWriter;
class eGroup;

// Adds the start point "zun01" (a hero proxy) to the level and writes the
// hero's base ("hero/_build/zero_pos_wii.eskin"), its clips
// ("hero/_build/*.eclip") and its animation list ("hero/hero.pva", and
// "hero/#pva/hero.pva" where the hero script's "hero/hero" finds it).
void addDemoHero(eGroup* world, eDiscWriter& disc);
