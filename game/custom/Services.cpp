// Installs the customisation module's services into the modules below.
#include "game/custom/Services.h"

#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/CustomisationController.h"
#include "game/custom/UICustomizatorMedia.h"

void registerGameCustomServices()
{
    installCustomisationBanks();
    installCustomisationStatistics();
    installCustomizatorMedia();
}
