#include "game/shell/LevelList.h"

#include "scene/MPGame.h"

eLevelList theGame;

namespace
{
// The players' leader is kept across levels in a persistent float.
[[maybe_unused]] const bool leaderHook =
    (eMPGame::_Hooks.leaderId = []() { return theGame.getPersistentFloat(eLevelList::PF_LEADER_ID); }, true);
} // namespace
