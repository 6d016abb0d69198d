// eContestChoice: the contest hub. A full-screen map of the championship's
// eight events (each a meeting with a dressage, a jumping and a
// cross-country contest), browsed left and right, showing the event's name,
// its three disciplines with the medal already won in each and, in the
// screen's infobox, why a contest is still closed. Choosing an open
// discipline closes the screen and tells the owning script which contest
// to load ("contestChosen", or "contestChosenMultiplayer" at once in a
// multiplayer sequence); "back" leaves without a choice ("backPressed",
// then "closed").
//
// The screen builds its whole node tree and its effects in code and offers
// its arrows, discipline texts and back button through the screen base's
// observation, so pointer and pad both reach them. Whether a contest is open
// comes from the results manager's success marks: the trainings open the
// stages, an event needs the previous event's three contests passed, and
// jumping and cross-country wait for the event's dressage. Persistent float
// 13 at 11 lifts the stage and dressage gates; "multiplayer" mode opens
// everything and shows no medals. Event n (1..8) is ridden on the levels
// "gp_J"n, "gp_D"n and "C"n, and its medals come from "j"n, "d"n and "c"n.
//
// getCurrentLevelType is the career's contest-kind rule for the current
// level; the managers use it with no hub screen about.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eMaterial;
class eUIArrayArea;
class eUIImage;
class eUIInfobox;
class eUITextArea;

class eContestChoice : public eUIRoot
{
    E_TYPE(eContestChoice)
    E_HANDLER(eContestChoice)
public:
    enum
    {
        NUM_EVENTS = 8,
        NUM_STAGES = 4
    };

    eContestChoice();
    ~eContestChoice() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    static int getCurrentLevelType();

    // --- Script interface -------------------------------------------------------
    eStringW getContestName();
    eString getContestLevelName();
    eStringW getContestTypeName();
    int getContestType() { return chosenKind; }

    // --- The rules the screen shows --------------------------------------------------
    void checkAllowed();
    void updateAllowed();
    void updateNotAllowedInfo();
    void setMedals();
    // Whether the discipline of a kind (0..2) can be chosen now.
    bool canChoose(int kind) const;
    bool isMultiplayerMode() const { return mode == "multiplayer"; }
    // The text last given to the infobox.
    const eStringW& getInfoText() const { return infoText; }
    eUITextArea* getDisciplineText(int kind) const { return disciplineTexts[kind].get(); }
    eUIImage* getMedalImage(int kind) const { return medalImages[kind].get(); }
    eMaterial* getMedalMaterial(int medal) const { return medalMaterials[medal].get(); }

    int eventIndex = 0;
    int chosenKind = 0;
    eString mode;
    float mapAspect = 2.0f;
    float mapStartPosX = -1.0f;
    float mapStartPosY = -1.0f;
    float mapStartRot = -0.785398f;
    float mapChangingTime = 30.0f;
    float enlightenmentTime = 30.0f;
    float shadowShift = 0.2f;
    float shadowAlpha = 0.5f;
    eUIInfobox* infobox = nullptr; // set by the owning script
    bool chosen = false;
    bool stageOpen[NUM_STAGES] = {};
    eStringW kindNames[3];
    eStringW eventNames[NUM_EVENTS];
    bool eventOpen = false;
    bool dressageDone = false;
    bool precedingDone = false;
    bool closing = false;

private:
    void setInfo(const eStringW& text);
    void choose(int kind);
    void browse(int step);
    void send(const char* event);

    eRef<eUIArrayArea> fullArea;
    eRef<eUIImage> background;
    eRef<eUIImage> maps[NUM_EVENTS];
    eRef<eUIArrayArea> titleFrame;
    eRef<eUIArrayArea> disciplineFrame;
    eRef<eUITextArea> titleText;
    eRef<eUIImage> leftArrow;
    eRef<eUIImage> rightArrow;
    eRef<eUITextArea> disciplineTexts[3]; // by contest kind
    eRef<eUIImage> medalImages[3];        // by contest kind
    eRef<eUIImage> backButton;
    eRef<eMaterial> medalMaterials[4];    // gold, silver, bronze, none
    eStringW closedMessages[5];
    eStringW infoText;
};

extern unsigned int eContestChoice_ClassID;
