// The demo level's hero: an animated character assembled from the disc's
// base and clips ("hero" and "hero/hero.pva"), standing at the level's start
// point "zun01" and playing its first track over and over.
#pragma once

class Actor;
class eScene;

// Nothing when the disc has no hero or the level no start point.
Actor* loadDemoHero(eScene* scene);
// After the scene's restart: the first track plays, repeating.
void startDemoHero(Actor* hero);
