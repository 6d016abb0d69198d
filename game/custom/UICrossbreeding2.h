// eUICrossbreeding2: the screen on which the player breeds a foal from the
// own horse and a second horse that "next" re-rolls at random. The foal
// takes coat, leg pattern, eyes and tail from the player's horse, head
// pattern, mane and coat pattern from the second, part by part in the
// foal's bank; every other part keeps its value. By default the foal and
// the second horse are the figures staged by the state's
// eHorseAndRiderOnOrtho and the player's horse is the actor of player slot
// 0; scripts may hand over any three customisers instead.
//
// The customisers and the presentation are held counted, so a horse a
// script removes is never reached through a stale pointer.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eCustomizator;
class eHorseAndRiderOnOrtho;

class eUICrossbreeding2 : public eUIRoot
{
    E_TYPE(eUICrossbreeding2)
    E_HANDLER(eUICrossbreeding2)
public:
    eUICrossbreeding2();
    ~eUICrossbreeding2() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    void performCrossbreading2(eCustomizator* foal, eCustomizator* hero, eCustomizator* second);
    void generateFoal();
    void randomizeSecondHorse();
    void checkIfBanksMatch();
    // The actor's customiser; an actor without one is reported by role.
    eCustomizator* findCustomizator(const char* role, Actor* a);

    // --- Fields, in order ---
    eRef<eHorseAndRiderOnOrtho> presentation;
    bool warnMissingParts;
    bool useCrossbreadingActors;
    eRef<eCustomizator> foal;
    eRef<eCustomizator> hero;
    eRef<eCustomizator> second;
};

extern unsigned int eUICrossbreeding2_ClassID;
