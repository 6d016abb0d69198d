// eUITitleScreenLogo: the title screen. Its layout is its layout document;
// what it adds is that the document's image "logo" shows the logo bitmap
// the loading screen loaded for the player's language, so the title and the
// loading screens always show one logo. The node shares the bitmap: ending
// the title leaves the loading screen's logo as it was.
#pragma once

#include "engine/ui/UIRoot.h"

class eUITitleScreenLogo : public eUIRoot
{
    E_TYPE(eUITitleScreenLogo)
    E_HANDLER(eUITitleScreenLogo)
public:
    eUITitleScreenLogo();
    ~eUITitleScreenLogo() override;

    void begin(Actor* actor, State* state) override;
};

extern unsigned int eUITitleScreenLogo_ClassID;
