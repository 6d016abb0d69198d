// The two small enumerations the career's managers and screens share: the
// kind of contest a level holds (its "type" in the level table, compared
// exactly, so "Jumping" is no kind) and the medal a run earns. In dressage
// the higher total ranks first; in every other kind the lower one.
#pragma once

enum eContestKind : int
{
    CONTEST_JUMPING = 0,
    CONTEST_DRESSAGE = 1,
    CONTEST_CROSS_COUNTRY = 2,
    CONTEST_OTHER = 3
};

enum eMedal : int
{
    MEDAL_GOLD = 0,
    MEDAL_SILVER = 1,
    MEDAL_BRONZE = 2,
    MEDAL_NONE = 3
};

// The kind a "type" text names; anything else (the empty text too) is
// CONTEST_OTHER.
int contestKindOf(const char* typeText);
// The kind of the level list's current level.
int currentContestKind();
