// The demo disc's yardwork level ("levels/yardwork", started by its
// folder): the riding level's slope with the scene helpers scripts use,
// all made here: a switch whose node collection lights five lamps together,
// then one by one, then at random; a hen whose two chicks are cloned three
// times each; the hero's hoof dust and the pond's splash played from pools
// of four copies; a lantern the hero carries, attached by its script; a
// star power-up placed on a post, facing the camera; and a watchman whose
// sight trace turns his lamp red while the wall hides the hero.
#pragma once

class eDiscWriter;

// Writes the level's scene, its effect, lantern and star archives, its
// settings and scripts; the horse's and the rider's files are the riding
// level's.
void buildYardworkLevel(eDiscWriter& disc);
