// The 3-D save-slot chooser's layout ("ui/slots.exui") and its pictures:
// the arrow under the chosen stand, the play time, the start, back and
// turning buttons, each stand's name line and erase button, and the yes/no
// question that erasing asks. The stands themselves are scene actors in
// front of the gallery (levels/gallery/Slots.cpp).
#pragma once

class eDiscWriter;

void buildSlotChooser(eDiscWriter& disc);
