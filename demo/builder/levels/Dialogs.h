// The demo disc's dialogs level ("levels/dialogs"): the gallery's scene again,
// under a hero script of its own that shows the code-built screens. An info
// box asks where to ride, with a line and three options, and its choice is
// written to the console; then the credits roll from the language table
// until the player cuts them short or they end.
#pragma once

class eDiscWriter;

// Writes the level (its scene copied from the gallery's as written on disc),
// its settings, the frame and option pictures the info box draws and the
// hero script.
void buildDialogsLevel(eDiscWriter& disc);
