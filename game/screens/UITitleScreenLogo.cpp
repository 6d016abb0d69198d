/*
 * Replaces the picture of the layout's "logo" image with the bitmap held by the running gamelet's
 * loading screen. If there is no such gamelet, loading screen or bitmap, begin returns early and
 * the image keeps what it had.
 */
#include "game/screens/UITitleScreenLogo.h"

#include "engine/app/Application.h"
#include "engine/core/Msg.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LoadingScreen.h"
#include "engine/render/Bitmap.h"
#include "engine/ui/UIImage.h"

E_TYPE_IMPL(eUITitleScreenLogo, eUIRoot, 0xA3237724, TYPE_CLASS, eUITitleScreenLogo::handler, nullptr, 0)

eUITitleScreenLogo::eUITitleScreenLogo() = default;
eUITitleScreenLogo::~eUITitleScreenLogo() = default;

int eUITitleScreenLogo::handler(eObject* self, eMsg* msg)
{
    return eUIRoot::handler(self, msg);
}

void eUITitleScreenLogo::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eUINode* node = findNode("logo");
    if (!node->instanceOf(&eUIImage::_TypeInfo))
        error("eUINode logo is not an eUIImage");
    eUIImage* logo = static_cast<eUIImage*>(node);
    eApplication* app = eApplication::_Current;
    if (!app || !app->instanceOf(&eDod2Gamelet::_TypeInfo))
        return;
    eLoadingScreen* ls = static_cast<eDod2Gamelet*>(app)->getLoadingScreen();
    if (!ls || !ls->_logoBitmap)
        return;
    logo->setBitmap(ls->_logoBitmap);
    // Has to follow setBitmap, so that the node's edit step works with the new bitmap.
    logo->postEdit();
}
