// The disc's scripts under scripts/: the base classes (Object, Actor), the
// persistent values and the actors the levels place (scripts/demo/), each a
// source file under demo/media/scripts copied as it is. The hero scripts
// (characters/) and the objects' scripts (gpobjects/) are their levels' own.
#pragma once

class eDiscWriter;

// Copies every ".def" under scripts/ to the disc under its lower-case name.
void buildScriptFiles(eDiscWriter& disc);
