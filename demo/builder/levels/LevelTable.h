// The demo disc's level table as its builder writes it: "levels.ini" (the
// levels in the order the game plays them) and "items.ini" (the collectable
// items each level holds). The fuzz targets' seeds start from the same texts.
#pragma once

const char* demoLevelsIni();
const char* demoItemsIni();
