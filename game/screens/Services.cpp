#include "game/screens/Services.h"

#include "game/screens/QuizManager.h"
#include "engine/app/Registration.h"
#include "game/screens/UIIconManager.h"

// Each screen installs what it offers below from here, beside the others, so
// the start-up order of the screens module stays in one place.
void registerGameScreensServices()
{
    installQuizManager();
    // The action icons' manager becomes the global gadget "theUIIconManager".
    thePackageHooks.uiIconManager = &theUIIconManager;
}
