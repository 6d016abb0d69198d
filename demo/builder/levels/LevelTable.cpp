#include "levels/LevelTable.h"

const char* demoLevelsIni()
{
    // The save image keeps a record for at most 16 levels (the game refuses a
    // longer list). The showcase levels beyond these sixteen are on the disc
    // all the same and start by folder, as user levels: ridingcam, extras,
    // pond, meadow. Other names give the career's contest hub a small
    // championship: four trainings, the show-jumping course as the first
    // event's jumping ("j1") and the riding slope as its cross-country
    // ("c1"); the hub ("levels/hub") and the dressage test start by folder.
    return "; The demo disc's levels, in the order the game plays them: the\n"
           "; disk name (the folder under levels/), other names, properties.\n"
           "gallery demo [levelParam=1] [type=\"show\"]\n"
           "yard gp_t1 [levelParam=2] [type=\"show\"]\n"
           "course gp_t2 [levelParam=3] [type=\"show\"]\n"
           "riding c1 [levelParam=4] [type=\"crossCountry\"] [successTimeSeconds=60] [contest=1]\n"
           "effects [levelParam=5] [type=\"show\"]\n"
           "hud [levelParam=6] [type=\"show\"]\n"
           "talk [levelParam=7] [type=\"show\"]\n"
           "flow [levelParam=8] [type=\"show\"]\n"
           "trails gp_t4 [levelParam=9] [type=\"show\"]\n"
           "ridingfollow [levelParam=10] [type=\"show\"]\n"
           "arcs gp_t5 [levelParam=11] [type=\"show\"]\n"
           "dialogs [levelParam=12] [type=\"show\"]\n"
           "weather [levelParam=13] [type=\"show\"]\n"
           "screenfx [levelParam=14] [type=\"show\"]\n"
           "jumping j1 [levelParam=15] [type=\"jumping\"] [successTimeSeconds=60] [contest=1]\n"
           "mount [levelParam=16] [type=\"show\"]\n"
           "chapter1 0 (0)\n";
}

const char* demoItemsIni()
{
    return "; Collectable items placed in each level, by kind.\n"
           "gallery: 0,0,0,0,0\n"
           "yard: 0,0,0,0,0\n"
           "course: 0,0,0,0,0\n"
           "riding: 0,0,0,0,0\n"
           "effects: 0,0,0,0,0\n"
           "hud: 0,0,0,0,0\n"
           "talk: 0,0,0,0,0\n"
           "flow: 0,0,0,0,0\n"
           "trails: 0,0,0,0,0\n"
           "ridingfollow: 0,0,0,0,0\n"
           "arcs: 0,0,0,0,0\n"
           "dialogs: 0,0,0,0,0\n"
           "weather: 0,0,0,0,0\n"
           "screenfx: 0,0,0,0,0\n"
           "jumping: 0,0,0,0,0\n"
           "mount: 0,0,0,0,0\n"
           "total: 0,0,0,0,0\n";
}
