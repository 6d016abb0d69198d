#include "game/shell/LevelList.h"

eLevelList theGame;
