// The gallery, the demo's first level ("levels/gallery", and its old file
// "levels/demo.ar"): a tree of groups, transforms and pivots holding the
// parts of the files beside this one (meshes, animated nodes, a ball, lights,
// puppets, the hero, a proxy-loaded prop and grass, gameplay nodes, scripted
// actors, a star, the save keeper, the looker, a shadow and sound emitters)
// under a camera that looks down at its middle box. The level table, the
// yard and the walking course are written with it.
#pragma once

class eDiscWriter;

void buildGalleryLevel(eDiscWriter& disc);
