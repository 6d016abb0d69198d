/*
 * Passes what scripts ask for on to the running application and keeps no level state of its own.
 * Loading, quitting and the logo travel as messages through sendToApp, while freeze, menu and save
 * requests are direct calls on the application. Checkpoint, restart and hero need the game's own
 * application class, which gameApp looks up. Level numbers in messages count from 1, positions in
 * the level list from 0, and the methods here convert between them. With no application running,
 * the requests are dropped.
 */
#include "game/shell/LevelChanger.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eLevelChanger, Gadget, 0x3D2646A2, TYPE_CLASS, eLevelChanger::handler, nullptr, 0)

eLevelChanger theLevelChanger;

namespace
{
eGameApplication* gameApp()
{
    // Null both when no application runs and when it is of another class, so callers test the
    // result.
    return dynamic_cast<eGameApplication*>(eApplication::_Current);
}

} // namespace

eLevelChanger::eLevelChanger()
{
    name = "theLevelChanger";
}

eLevelChanger::~eLevelChanger() = default;

// Every message goes to the current application, from this gadget, and is
// handled before the call returns.
static int sendToApp(eLevelChanger* from, eMsg& msg)
{
    // 0 means not handled, the same answer as from a receiver that ignored the message.
    if (!eApplication::_Current)
        return 0;
    return from->send(eApplication::_Current, &msg);
}

void eLevelChanger::loadLevelByIndex(int levelNumber)
{
    // The number counts from 1; callers holding a list index add 1 first.
    eIntMsg msg("loadLevel", levelNumber);
    sendToApp(this, msg);
}

int eLevelChanger::getCurrentLevel()
{
    // The message works both ways: the application puts its answer into the same message, which is
    // read back after sending. That relies on the message being handled before send returns. If
    // nobody answers, the result is 0.
    eIntMsg msg("getCurrentLevel", 0);
    sendToApp(this, msg);
    int level = 0;
    eGetMessageInt(&msg, level);
    return level;
}

void eLevelChanger::activateNextLevel()
{
    eMsg msg("activateNextLevel");
    sendToApp(this, msg);
}

void eLevelChanger::nextLevel()
{
    const int n = getCurrentLevel();
    dprintf("Curent level%i\n", n);
    loadLevelByIndex(n + 1);
}

bool eLevelChanger::isNextLevelAccessible()
{
    // The current level counts from 1 and the list from 0, so the same number already points at
    // the next entry: in level 3, list[3] is the fourth level. In the last level n equals the
    // count and the answer is false.
    const int n = getCurrentLevel();
    const eArray<eRef<eLevelDesc>>& list = theGame.currentList();
    if (n >= 0 && n < list.count)
        return list[n]->_accessible != 0;
    return false;
}

void eLevelChanger::loadLevelByName(const eString& levelName)
{
    // find gives a list index, negative if the name is unknown. Index 4 is sent as level 5.
    const int i = theGame.find(levelName);
    if (i < 0)
    {
        warningf("Level '%s' not found.", levelName.c_str());
        return;
    }
    loadLevelByIndex(i + 1);
}

void eLevelChanger::loadLevelWithMode(int index, bool useMPMode)
{
    dprintf("loadLevelWithMode( levelIdx=%i, useMPMode=%i)\n", index, useMPMode ? 1 : 0);
    // Player count and mode must be set before the load message, which is handled before the call
    // returns and would otherwise find the old mode.
    theMPGame.requestedPlayers = useMPMode ? 2 : 1;
    theGame.setMPMode(useMPMode);
    loadLevelByIndex(index + 1);
}

void eLevelChanger::setFreeze(bool on)
{
    if (eApplication::_Current)
        eApplication::_Current->setUserFreeze(on);
}

void eLevelChanger::setCheckpoint(Actor* checkpoint)
{
    if (eGameApplication* app = gameApp())
    {
        // The checkpoint is set before the save is requested, so that the saved state can include
        // it.
        app->setCheckpoint(checkpoint);
        app->requestSaveState();
    }
}

void eLevelChanger::menuActivated()
{
    // Menus report themselves with 2 and popups with 8. The activating and the passivating call of
    // a pair must pass the same number.
    if (eApplication::_Current)
        eApplication::_Current->menuActivated(2);
}

void eLevelChanger::menuPassivated()
{
    if (eApplication::_Current)
        eApplication::_Current->menuPassivated(2);
}

void eLevelChanger::popupActivated()
{
    if (eApplication::_Current)
        eApplication::_Current->menuActivated(8);
}

void eLevelChanger::popupPassivated()
{
    if (eApplication::_Current)
        eApplication::_Current->menuPassivated(8);
}

bool eLevelChanger::isPadConnected()
{
    return !eInputManager::_IsUnplugged;
}

bool eLevelChanger::isNunchukConnected()
{
    return eInputManager::isNunchuckConnected();
}

void eLevelChanger::quitToOS()
{
    eMsg msg("quitToOS");
    sendToApp(this, msg);
}

void eLevelChanger::quickSave()
{
    if (eApplication::_Current)
        eApplication::_Current->quickSave();
}

void eLevelChanger::showFullscreenBitmapLogo(eBitmap* bitmap)
{
    // Without a picture no message is sent at all.
    if (!bitmap)
        return;
    eRefMsg msg("showFullscreenBitmapLogo", bitmap);
    sendToApp(this, msg);
}

int eLevelChanger::getStatus(const eString& status, eObject* argument)
{
    if (status == "isNextLevelAccessible")
        return isNextLevelAccessible() ? 1 : 0;
    // These two are answered here with a fixed 0, so they do not reach the base class.
    if (status == "isNumCristalsGE" || status == "isNumMedalGE")
        return 0;
    return Gadget::getStatus(status, argument);
}

int eLevelChanger::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The names listed with enumMsg need a branch of their own further down, whereas
        // enumMethod ties a name directly to a member function. The second argument is the type of
        // the parameter, null where there is none.
        e->enumMsg("nextLevel", nullptr);
        e->enumMsg("activateNextWorldAndBackToHub", nullptr);
        e->enumMsg("restartScene", nullptr);
        e->enumMsg("activateLevelByIdx", &eFloat::_TypeInfo);
        e->enumMsg("setHero", &Actor::_TypeInfo);
        e->enumMsg("setBackToHubItem", &eFloat::_TypeInfo);
        e->enumMsg("showSaveGamePanel", eTypeInfo::getTypeInfoByName("eTransform"));
        e->enumStatus("isNextLevelAccessible", nullptr);
        e->enumStatus("isNumCristalsGE", &eFloat::_TypeInfo);
        e->enumStatus("isNumMedalGE", &eFloat::_TypeInfo);
        enumMethod<&eLevelChanger::setFreeze>(e, "setFreeze", t);
        enumMethod<&eLevelChanger::getCurrentLevel>(e, "getCurrentLevel", t);
        enumMethod<&eLevelChanger::loadLevel>(e, "loadLevel", t);
        enumMethod<&eLevelChanger::loadLevelByName>(e, "loadLevelByName", t);
        enumMethod<&eLevelChanger::loadLevelWithMode>(e, "loadLevelWithMode", t);
        enumMethod<&eLevelChanger::setCheckpoint>(e, "setCheckpoint", t);
        enumMethod<&eLevelChanger::menuActivated>(e, "menuActivated", t);
        enumMethod<&eLevelChanger::menuPassivated>(e, "menuPassivated", t);
        enumMethod<&eLevelChanger::popupActivated>(e, "popupActivated", t);
        enumMethod<&eLevelChanger::popupPassivated>(e, "popupPassivated", t);
        enumMethod<&eLevelChanger::isPadConnected>(e, "isPadConnected", t);
        enumMethod<&eLevelChanger::isNunchukConnected>(e, "isNunchukConnected", t);
        enumMethod<&eLevelChanger::quitToOS>(e, "quitToOS", t);
        enumMethod<&eLevelChanger::quickSave>(e, "quickSave", t);
        enumMethod<&eLevelChanger::setCursorGlobalAlpha>(e, "setCursorGlobalAlpha", t);
        enumMethod<&eLevelChanger::resetActiveGamepad>(e, "resetActiveGamepad", t);
        enumMethod<&eLevelChanger::showFullscreenBitmapLogo>(e, "showFullscreenBitmapLogo", t);
        // Appended after the interface's own members, which keep their order.
        e->enumMsg("setUserLevelName", &eString2::_TypeInfo);
        e->enumMsg("startMatch", nullptr);
        return Gadget::_TypeInfo.handler(self, msg);
    }
    eLevelChanger* lc = static_cast<eLevelChanger*>(self);
    if (!lc)
        return Gadget::_TypeInfo.handler(self, msg);
    if (msg->equals("nextLevel"))
    {
        lc->nextLevel();
        return 1;
    }
    if (msg->equals("activateNextWorldAndBackToHub"))
    {
        // Comes first because loading level 2 is already handled when the next call returns.
        lc->activateNextLevel();
        lc->loadLevelByIndex(2);
        return 1;
    }
    if (msg->equals("restartScene"))
    {
        // The message counts as handled even if there is no game application to restart.
        if (eGameApplication* app = gameApp())
            app->requestRestart();
        return 1;
    }
    if (msg->equals("activateLevelByIdx") || msg->equals("setBackToHubItem"))
    {
        float v = 0.0f;
        // Scripts may send any kind of number. It goes on as a whole number under the name it came
        // with, so the application can tell the two messages apart. A message without a number is
        // left to the base class.
        if (!eGetMessageNumber(msg, v))
            return Gadget::_TypeInfo.handler(self, msg);
        eIntMsg out(msg->name, eFloatToInt(v));
        sendToApp(lc, out);
        return 1;
    }
    // A level outside the level list (the save image holds a record for
    // each listed level and is full): loaded by its folder, as the network
    // game loads the server's level.
    if (msg->equals("setUserLevelName"))
    {
        // Forwarded unchanged, since the application needs the name it carries.
        sendToApp(lc, *msg);
        return 1;
    }
    // A network match leaves its warm-up: the application asks the match
    // to start (a game without one ignores it).
    if (msg->equals("startMatch"))
    {
        sendToApp(lc, *msg);
        return 1;
    }
    if (msg->equals("setHero"))
    {
        // A missing parameter, or one that is no actor, becomes null. setHero is still called
        // then, with null as the hero.
        eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        Actor* hero = p && p->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(p) : nullptr;
        if (eGameApplication* app = gameApp())
            app->setHero(hero);
        return 1;
    }
    // Taken as handled without any action, so the base class does not see it.
    if (msg->equals("showSaveGamePanel"))
        return 1;
    return Gadget::_TypeInfo.handler(self, msg);
}
