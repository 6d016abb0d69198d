// eUIMissionSelect: the screen on which the player picks a mission of one
// discipline. Its layout has five slots ("name"n, "result"n, "mission"n,
// with the effects "unlock"n and "selected"n, n = 0..4); showing the screen
// lists, in mission-table order, the missions of the mission manager whose
// type equals missionType (1 dressage, 2 jumping, 3 or 4 cross-country),
// fades out the slots left empty, and plays the discipline's look.
// Highlighting ("selected"n) and confirming ("depressed"n) work only on an
// unlocked listed mission; a confirmation keeps the mission's id
// (getSelection), sends "missionSelected" to the owning actor and hides the
// screen. A slot number outside 0..4 in an action prints a warning in red.
#pragma once

#include "engine/core/Array.h"
#include "game/career/MissionManager.h"
#include "engine/ui/UIRoot.h"

class eUIMissionSelect : public eUIRoot
{
    E_TYPE(eUIMissionSelect)
    E_HANDLER(eUIMissionSelect)
public:
    enum
    {
        NUM_SLOTS = 5
    };

    eUIMissionSelect();
    ~eUIMissionSelect() override;

    void processAction(const eString& name) override;

    // --- Script interface -----------------------------------------------------------
    void show(bool on);
    int getSelection() const { return selection; }

    // The listed mission in slot n, or null.
    const eMissionManager::MissionData* listed(int n) const;
    int getNumListed() const { return missions.count; }

    int missionType = 1;
    eArray<eMissionManager::MissionData> missions;
    int selection = 0;

private:
    void fillList();
    // The slot number of an action (its first digits), or -1 after the
    // out-of-range warning.
    int slotOf(const eString& action) const;
};

extern unsigned int eUIMissionSelect_ClassID;
