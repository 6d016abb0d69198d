// The save-slot chooser's stands in front of the gallery: for each of the
// five slots a rider ("slot<n>", dressed from the slot's save) and an empty
// stand ("empty_slot<n>"), and the light beam ("+slot_selection_beam") over
// the chosen one. Their scripts hide them as the level begins (a proxy
// does not pass its visibility on to its actor): only the chooser shows
// them, so the gallery and the front end over it look as they did until it
// opens.
#pragma once

class eGroup;

void addSlotStands(eGroup* world);
