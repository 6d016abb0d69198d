// The demo disc's dressage level ("levels/dressage"), started by its folder:
// a judge whose figure gadget shows a short combination of symbols on the
// left of the screen while the rider answers with the remote. The disc gets
// the remote's four symbol animations, the success and failure overlays and
// the two verdict sounds the gadget loads.
#pragma once

class eDiscWriter;

void buildDressageLevel(eDiscWriter& disc);
