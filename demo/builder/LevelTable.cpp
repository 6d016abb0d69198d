/*
 * Two functions return the text of the level table and of the item counts as string constants,
 * which the caller must not free. Both list the same fifteen "show" levels in the same order, so a
 * level added to one needs its row in the other.
 */
#include "LevelTable.h"

const char* demoLevelsIni()
{
    // The adjacent literals join into one string, so each row carries its own line end. The
    // levelParam numbers are written out, not counted from the row: meadow is the fifteenth level
    // but has 17.
    return "; The demo disc's levels, in the order the game plays them: the\n"
           "; disk name (the folder under levels/), other names, properties.\n"
           "gallery demo [levelParam=1] [type=\"show\"]\n"
           "yard [levelParam=2] [type=\"show\"]\n"
           "course [levelParam=3] [type=\"show\"]\n"
           "riding [levelParam=4] [type=\"show\"]\n"
           "effects [levelParam=5] [type=\"show\"]\n"
           "hud [levelParam=6] [type=\"show\"]\n"
           "talk [levelParam=7] [type=\"show\"]\n"
           "flow [levelParam=8] [type=\"show\"]\n"
           "trails [levelParam=9] [type=\"show\"]\n"
           "ridingfollow [levelParam=10] [type=\"show\"]\n"
           "arcs [levelParam=11] [type=\"show\"]\n"
           "dialogs [levelParam=12] [type=\"show\"]\n"
           "weather [levelParam=13] [type=\"show\"]\n"
           "screenfx [levelParam=14] [type=\"show\"]\n"
           "meadow [levelParam=17] [type=\"show\"]\n"
           "chapter1 0 (0)\n";
}

const char* demoItemsIni()
{
    // Every row holds five counts, all zero here; chapter1 has no row.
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
           "meadow: 0,0,0,0,0\n"
           "total: 0,0,0,0,0\n";
}
