/*
 * Maps a level's "type" text to a contest kind by exact, case-sensitive comparison.
 */
#include "game/career/ContestKinds.h"

#include "engine/core/String.h"
#include "game/shell/LevelList.h"

#include <cstring>

int contestKindOf(const char* typeText)
{
    // A null text must be caught here, since strcmp may not be given one.
    if (!typeText)
        return CONTEST_OTHER;
    if (std::strcmp(typeText, "jumping") == 0)
        return CONTEST_JUMPING;
    if (std::strcmp(typeText, "dressage") == 0)
        return CONTEST_DRESSAGE;
    if (std::strcmp(typeText, "crossCountry") == 0)
        return CONTEST_CROSS_COUNTRY;
    return CONTEST_OTHER;
}

int currentContestKind()
{
    const eString type = theGame.getCurrentLevelStringProp("type", eString());
    // The local string keeps the text alive during the call.
    return contestKindOf(type.c_str());
}
