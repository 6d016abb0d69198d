// The demo disc's mounting level ("levels/mount"): a flat paddock with a
// low step. Its hero is a small horse of the builder's own carrying the
// parent gadget; its rider is a separate actor, the horse's child, with the
// parent listener, the jump controller and an object linker. The rider
// walks to the horse's side, mounts inside the clip's window, rides a few
// metres with it, dismounts onto the step and jumps off; a lantern hangs at
// the rider's hand from the start and is let go after the landing.
#pragma once

class eDiscWriter;

// Writes the level's scene and settings, the horse's and rider's bases,
// clips, clip lists and scripts, and the lantern's script.
void buildMountLevel(eDiscWriter& disc);
