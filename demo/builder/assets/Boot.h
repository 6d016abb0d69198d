// The demo disc's start-up pictures: the publisher's and the maker's logos
// and, for six languages, the two wrist-strap pictures, each a generated
// picture with its text rendered in DejaVu Sans through FreeType, written in
// the archived form the game loads.
#pragma once

#include "assets/Layouts.h"

class eDiscWriter;

void buildBootPictures(eDiscWriter& disc);

class eBitmap;
// The archived form the game loads a ".bmp" name from (".ebb" beside it).
void writeArchived(eDiscWriter& disc, eBitmap* picture, const std::string& name);
