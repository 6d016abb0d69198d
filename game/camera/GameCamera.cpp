#include "game/camera/GameCamera.h"

#include "app/Application.h"
#include "app/InputManager.h"
#include "core/KeyToggles.h"
#include "game/shell/GameApplication.h"
#include "scene/MPGame.h"

E_TYPE_IMPL(eGameCamera, eCamera, 0x0CA4E7A2, TYPE_CLASS, &eCamera::handler, nullptr, 0)

int eGameCamera::_InstanceCount = 0;

namespace
{
eGameCamera* asGameCamera(eObserver* o)
{
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}

} // namespace

// The game application makes its players' cameras here and drives them.
void installGameCameras()
{
    eGameApplication::Hooks& h = eGameApplication::_Hooks;
    h.newGameCamera = [](const eString& name) -> eObserver* { return new eGameCamera(name); };
    h.setActivePad = [](eObserver* o, int pad) {
        if (eGameCamera* c = asGameCamera(o))
            c->setActivePad(pad);
    };
    h.forceDebugCamera = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->forceDebugCamera();
    };
    h.forceGameCamera = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->forceGameCamera();
    };
    h.updateMouseExclusive = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->updateMouseExclusive();
    };
    h.postQuickSaveLoad = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->postQuickSaveLoad();
    };
}

// Made by class id, a game camera is named "Observer".
eGameCamera::eGameCamera() : eGameCamera(eString("Observer")) {}

eGameCamera::eGameCamera(const eString& name) : activePad(1), ignoreCuts(false)
{
    setName(name);
    ++_InstanceCount;
}

eGameCamera::~eGameCamera()
{
    --_InstanceCount;
}

void eGameCamera::setActivePad(int player)
{
    const bool match = theMPGame.activeViewport >= 0;
    const int local = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
    const bool server = eApplication::_NetHooks.isMPServer && eApplication::_NetHooks.isMPServer();
    ignoreCuts = match && player != local;
    activePad = match && !server ? 1 : player + 1;
}

void eGameCamera::forceDebugCamera()
{
    esetKeyToggleCount('*', 1);
    updateMouseExclusive();
}

void eGameCamera::forceGameCamera()
{
    esetKeyToggleCount('*', 0);
    updateMouseExclusive();
}

void eGameCamera::updateMouseExclusive()
{
    eInputManager::setMouseExclusive(!eisKeyToggled('*'));
}

void eGameCamera::postQuickSaveLoad()
{
    // The follow controllers are not part of this build yet: nothing to cut.
}
