// The demo disc's start-up pictures: the publisher's and the maker's logos
// and, for six languages, the two wrist-strap pictures, each a generated
// picture with its text rendered in DejaVu Sans through FreeType, written in
// the archived form the game loads.
#pragma once

#include "Layouts.h"

void buildBootPictures(eWriteDiscFn writeDisc);

class eBitmap;
// The archived form the game loads a ".bmp" name from (".ebb" beside it).
void writeArchived(eWriteDiscFn writeDisc, eBitmap* picture, const std::string& name);
