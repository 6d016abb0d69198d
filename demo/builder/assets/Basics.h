// The disc's files that every level reads: the options file read at
// start-up ("morlakin2.ini"), the language list, variables and button names
// with every language table (written as the disc's UTF-16 tables), and the
// checker texture the gallery's box names.
#pragma once

class eDiscWriter;

void buildOptions(eDiscWriter& disc);
void buildLocalization(eDiscWriter& disc);
void buildTextures(eDiscWriter& disc);
