// The gallery's hint post: an actor (scripts/demo/hintpost.def) whose PLUS
// opens a full-screen picture of the keys the gallery answers, and the
// picture itself ("ui/hints/gallery.tga", its text drawn in). The post
// carries no mesh and waits far below the gallery: anything near it, even
// hidden, changes how the gallery is lit, and the post needs no place in
// the picture to be read.
#pragma once

class eDiscWriter;
class eGroup;

void addHintPost(eGroup* world, eDiscWriter& disc);
