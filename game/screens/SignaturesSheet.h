// eSignaturesSheet: a sheet of four signature fields that a quest's script
// ticks off one by one as the player collects signatures, closed by the
// player with "ok". The fields are the layout's cross-reference nodes
// "sig1".."sig4", each showing a document whose effect "checked" draws the
// tick. Every action the sheet receives is reported to the owning actor as
// "finished" (then, as on every screen, "action"); only "ok" closes it.
#pragma once

#include "engine/ui/UIRoot.h"

class eSignaturesSheet : public eUIRoot
{
    E_TYPE(eSignaturesSheet)
    E_HANDLER(eSignaturesSheet)
public:
    enum
    {
        NUM_SIGNATURES = 4
    };

    eSignaturesSheet();
    ~eSignaturesSheet() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    // --- Script interface ----------------------------------------------------------
    // index 1..4; any other index only warns.
    void showSignature(int index);
    bool isClosed() const { return closed; }

    bool closed = true;
};

extern unsigned int eSignaturesSheet_ClassID;
