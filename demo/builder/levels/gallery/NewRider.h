// The new rider of the demo's front end: where a new game on an empty stand
// of the save-slot chooser leads. The rider ("sex_selection_slot1", the
// girl's bank at first) stands hidden in front of the gallery until then;
// the player chooses a girl or a boy, sees the rider's name, and dresses
// her element by element on the customisation menu and its element screen
// (preview cameras "C_<element>" in the rider's model, icons for every
// element of both rider banks, some jackets locked behind the rider skill,
// the quiz or the finished game). OK saves the game into the chosen slot
// and goes to the hub.
#pragma once

class eDiscWriter;
class eGroup;

// The element screen's preview cameras ("C_<element>", each looking at a
// still bone "T_<element>") for a model of the rider banks' boxes in
// centimetres times scale.
void addRiderPreviewCameras(eGroup* model, float scale);
// The rider's proxy under the gallery's world.
void addNewRider(eGroup* world);
// The rider's model, its screens' layouts and pictures, and the stored
// rules of its element screen.
void buildNewRider(eDiscWriter& disc);
