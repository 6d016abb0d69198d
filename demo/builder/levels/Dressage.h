// The demo disc's dressage arena ("levels/dressage", the first event's
// dressage "d1" of the career): a sand arena of 1200 by 2400 within white
// boards, its letters on their markers round it (A at the entry, K E H on
// the rider's left, F B M on the right, C at the judges' box), the test's
// figure drawn on the sand as a chalk line and its spline "+dressage1",
// along which the horse is led and the pace stars are laid, and an
// overview camera behind A. The hero is the riding horse with its rider
// (characters/horseriding/dressagehorse.def); the pace star is an actor of
// its own (gpobjects/dressagestar). The disc also gets the remote's four
// symbol animations, the success and failure overlays and the two verdict
// sounds the figure gadget loads.
#pragma once

class eDiscWriter;

void buildDressageLevel(eDiscWriter& disc);
