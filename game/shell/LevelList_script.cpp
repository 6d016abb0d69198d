// theGame as scripts and the command line drive it: its two option parsers,
// the script interface its class handler declares, and the small services
// that live on it.
#include "game/shell/LevelList.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
// A decimal int filling the whole text; false for anything else.
bool readInt(const char* text, int& out)
{
    // The empty text is refused first because strtol would leave end at the terminator, and the
    // *end test below would then accept it as 0.
    if (!*text)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE has to be
    // cleared before the call.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // *end catches trailing text, as in "12x", and also text without digits, where end stays at
    // the start. The INT limits matter where long is wider than int. out keeps its old value on
    // failure.
    if (*end || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

} // namespace

// Returns 1 for a recognised option and 0 otherwise. The four switches must match exactly, while
// the item options carry a number behind a three-character prefix.
int eLevelList::parseOption(const eString& option)
{
    const char* o = option.c_str();
    if (option == "-esg")
        enable();
    else if (option == "-dsg")
        disable();
    else if (option == "-ssg")
        _SaveGameQuiet = true;
    else if (option == "-vsg")
        _SaveGameQuiet = false;
    else
    {
        // The position in this table is the item kind. For "-c=12" k is 1, o + 3 points at "12"
        // and _DefaultNumItems[1] becomes 12. newGame() copies the defaults into numItems, so the
        // current counts do not change here.
        static const char* const kItemOptions[] = {"-$=", "-c=", "-s="};
        for (int k = 0; k < 3; ++k)
        {
            int n = 0;
            // A known prefix with a bad number, such as "-s=abc", is skipped; no other prefix fits
            // it, so the option ends as unrecognised.
            if (!option.startsWith(kItemOptions[k]) || !readInt(o + 3, n))
                continue;
            _DefaultNumItems[k] = n;
            dprintf("theGame: %s%i\n", kItemOptions[k], n);
            return 1;
        }
        return 0;
    }
    return 1;
}

ePoint3 eLevelList::getObserverEyePos() const
{
    // Without an application or an observer the result is the origin, which a caller cannot tell
    // from an observer standing there.
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o ? o->getLocalPos() : ePoint3(0, 0, 0);
}

// A point along the observer's dir: with the eye at (10, 0, 0) and dir (1, 0, 0) it is (210, 0,
// 0). The distance is 200 only if dir has unit length.
ePoint3 eLevelList::getObserverTargetPos() const
{
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o ? o->getLocalPos() + o->dir * 200.0f : ePoint3(0, 0, 0);
}

void eLevelList::setNumCoins(int n)
{
    dcolorGreen();
    dprintf("setNumCoins( %i )\n", n);
    dcolorNormal();
}

// A message consumed here returns 1; whatever is left over, including a known message whose
// argument cannot be read, goes on to the Gadget handler. self may be null except for
// setLastVisitedLevel, which tests it.
int eLevelList::handler(eObject* self, eMsg* msg)
{
    // The type is tested besides the name because the static_cast below checks nothing. This
    // branch does not return, so the Gadget handler receives the same enumeration message
    // afterwards.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eLevelList::enablePersistentBool>(e, "enablePersistentBool", t);
        enumMethod<&eLevelList::disablePersistentBool>(e, "disablePersistentBool", t);
        enumMethod<&eLevelList::getPersistentBool>(e, "getPersistentBool", t);
        enumMethod<&eLevelList::setPersistentBool>(e, "setPersistentBool", t);
        enumMethod<&eLevelList::getNumItems>(e, "getNumItems", t);
        enumMethod<&eLevelList::getPersistentFloat>(e, "getPersistentFloat", t);
        enumMethod<&eLevelList::setPersistentFloat>(e, "setPersistentFloat", t);
        enumMethod<&eLevelList::getLastVisitedLevel>(e, "getLastVisitedLevel", t);
        enumMethod<&eLevelList::getLastVisitedLevelLevelDiskName>(e, "getLastVisitedLevelLevelDiskName", t);
        enumMethod<&eLevelList::syncSession>(e, "syncSession", t);
        enumMethod<&eLevelList::clearCheckPointData>(e, "clearCheckPointData", t);
        enumMethod<&eLevelList::getCurrentLevelDiskName>(e, "getCurrentLevelDiskName", t);
        enumMethod<&eLevelList::getLevelDiskName>(e, "getLevelDiskName", t);
        enumMethod<&eLevelList::getCount>(e, "getCount", t);
        enumMethod<&eLevelList::getCurrentLevel>(e, "getCurrentLevel", t);
        enumMethod<&eLevelList::getNumCoins>(e, "getNumCoins", t);
        enumMethod<&eLevelList::setNumCoins>(e, "setNumCoins", t);
        enumMethod<&eLevelList::isMPMode>(e, "isMPMode", t);
        enumMethod<&eLevelList::isDirty>(e, "isDirty", t);
        enumMethod<&eLevelList::markCurrentLevelAsFinished>(e, "markCurrentLevelAsFinished", t);
        enumMethod<&eLevelList::setProfileNameA>(e, "setProfileNameA", t);
        enumMethod<&eLevelList::setProfileName>(e, "setProfileName", t);
        enumMethod<&eLevelList::unApplyProfileName>(e, "unApplyProfileName", t);
        enumMethod<&eLevelList::applyProfileName>(e, "applyProfileName", t);
        enumMethod<&eLevelList::isProfileNameEntered>(e, "isProfileNameEntered", t);
        enumMethod<&eLevelList::newGame>(e, "newGame", t);
        enumMethod<&eLevelList::abandonGame>(e, "abandonGame", t);
        enumMethod<&eLevelList::getCurrentLevelFloatProp>(e, "getCurrentLevelFloatProp", t);
        enumMethod<&eLevelList::getCurrentLevelIntProp>(e, "getCurrentLevelIntProp", t);
        enumMethod<&eLevelList::getCurrentLevelBoolProp>(e, "getCurrentLevelBoolProp", t);
        enumMethod<&eLevelList::getCurrentLevelStringProp>(e, "getCurrentLevelStringProp", t);
        enumMethod<&eLevelList::getCurrentLevelPoint3Prop>(e, "getCurrentLevelPoint3Prop", t);
        enumMethod<&eLevelList::getGameProgressField>(e, "getGameProgressField", t);
        enumMethod<&eLevelList::setGameProgressField>(e, "setGameProgressField", t);
        // Declared by name with a float argument instead of being bound to a member function. The
        // setLastVisitedLevel branch below unpacks the number by hand, so the two have to stay in
        // step.
        e->enumMsg("setLastVisitedLevel", &eFloat::_TypeInfo);
        enumMethod<&eLevelList::setMaxDeltaClampValue>(e, "setMaxDeltaClampValue", t);
        enumMethod<&eLevelList::enterCheatEntering>(e, "enterCheatEntering", t);
        enumMethod<&eLevelList::leaveCheatEntering>(e, "leaveCheatEntering", t);
        enumMethod<&eLevelList::canEnterCheat>(e, "canEnterCheat", t);
        enumMethod<&eLevelList::isCheatActive>(e, "isCheatActive", t);
        enumMethod<&eLevelList::getObserverEyePos>(e, "getObserverEyePos", t);
        enumMethod<&eLevelList::getObserverTargetPos>(e, "getObserverTargetPos", t);
    }
    else if (msg->equals("parseOption"))
    {
        eString option;
        if (eGetMessageText(msg, option))
        {
            if (option.startsWith("-donotlocalizelevelsnames"))
            {
                // localizeSubWorld() reads this flag while it fills in the level names, so the
                // option has to arrive before localize() runs.
                _DoNotLocalizeLevelsNames = 1;
                return 1;
            }
            // An upper-case C passes the first test but not the pattern.
            int n = 0;
            // "-c7" gives n = 7 and enables cheat 7. "-c=7" stops at the '=', so nothing is read
            // and the message passes on.
            if (option.istartsWith("-c") && std::sscanf(option.c_str(), "-c%d", &n) == 1)
            {
                theGame.cheatCode.enableCheat(n);
                return 1;
            }
        }
    }
    else if (msg->equals("setLastVisitedLevel") && self)
    {
        float v = 0.0f;
        if (eGetMessageNumber(msg, v))
        {
            static_cast<eLevelList*>(self)->setLastVisitedLevel(eFloatToInt(v));
            return 1;
        }
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
