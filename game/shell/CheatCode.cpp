/*
 * Turns releases of four keys into letters and matches the collected text against a table of
 * sequences. update runs once per frame: it asks checkButton about each key, appends the letters
 * and lets checkCodes search the text, which calls enableCheat on a match. Messages go out only
 * while a sender is set and the actor that opened the entry is still alive; the cheat flag changes
 * either way.
 */
#include "game/shell/CheatCode.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/Log.h"
#include "engine/script/actor/Actor.h"

// The Remote's cross key down, right, left and up, in the letters' order.
const int eCheatCode::_KFs[NUM_KEYS] = {15, 14, 13, 12};
// Letter k belongs to key k of _KFs, so the two tables must keep the same order. The extra element
// holds the terminating zero.
const char eCheatCode::_Buttons[NUM_KEYS + 1] = "xoqt";
const eCheatCode::Code eCheatCode::_Codes[NUM_CHEATS] = {
    {"xoqoxtxoqox", "cheat_openNextLevel"},   {"xotoxto", "cheat_winGoldMedal"},
    {"xtoqo", "cheat_unlockAll"},             {"xtqtoqtxtqt", "cheat_showHeroPos"},
    {"xqoqxqoqxqo", "cheat_easyKilling"},     {"xtxqoqxtq", "cheat_loadtest"},
    {"xtoqtxtoqtx", "cheat_nextAchievement"}, {"xoo", "cheat_unlimitedEnergy"},
    {"xtq", "cheat_unlimitedBoomerangs"},
};

namespace
{
const char* const kCheatNames[] = {"OPEN_NEXT_LEVEL", "WIN_GOLD_MEDAL", "UNLOCK_ALL",
                                   "SHOW_HERO_POS",   "EASY_KILLING",   "LOADTEST"};
// The Remote's B and the Nunchuk's Z; the other pads' shoulder buttons.
const int kHoldKeys[2] = {2, 4};
const int kHoldKeysOtherPads[2] = {22, 21};
} // namespace

eCheatCode::eCheatCode() { disableAll(); }

void eCheatCode::disableAll()
{
    for (bool& f : _enabled)
        f = false;
}

void eCheatCode::enter(Actor* actor)
{
    dprintf("eCheatCode::enter\n");
    _active = true;
    _entered = eString();
    _actor = actor;
    for (bool& h : _held)
        h = false;
}

void eCheatCode::leave()
{
    dprintf("eCheatCode::leave\n");
    _actor = nullptr;
    _active = false;
}

Actor* eCheatCode::getActor() const
{
    // An actor that ended while the entry was open is no longer told.
    return _actor && Actor::theActors.find(_actor) >= 0 ? _actor : nullptr;
}

bool eCheatCode::canEnterCheat() const
{
    const bool otherPad = theGlobalSettings.isPS2OrSim() || theGlobalSettings.isXboxOrSim();
    const int* keys = otherPad ? kHoldKeysOtherPads : kHoldKeys;
    return eInputManager::isDown(keys[0]) && eInputManager::isDown(keys[1]);
}

bool eCheatCode::checkButton(int k)
{
    // The press only sets _held and the later release reports true, so a key held over many frames
    // gives a single letter.
    const bool down = eInputManager::isDown(_KFs[k]);
    if (down && !_held[k])
    {
        _held[k] = true;
        return false;
    }
    if (!down && _held[k])
    {
        _held[k] = false;
        return true;
    }
    return false;
}

void eCheatCode::update()
{
    if (!_active)
        return;
    if (!canEnterCheat())
    {
        // Letting go of a hold key drops a half-entered sequence.
        _entered = eString();
        return;
    }
    for (int k = 0; k < NUM_KEYS; ++k)
        if (checkButton(k))
        {
            _entered += _Buttons[k];
            dprintf("update: %s\n", _entered.c_str());
        }
    checkCodes();
}

void eCheatCode::checkCodes()
{
    // Only the last 11 letters are kept, the length of the longest sequences, so wrong letters
    // typed earlier do not spoil a later match.
    if (_entered.length() > MAX_ENTERED)
        _entered = _entered.right(MAX_ENTERED);
    // Table order matters where one sequence ends in another. "xtxqoqxtq" also contains "xtq", but
    // LOADTEST (5) is tested before UNLIMITED_BOOMERANGS (8) and clears the text, so only LOADTEST
    // is enabled.
    for (int id = 0; id < NUM_CHEATS; ++id)
        if (_entered.findSubString(_Codes[id].sequence) >= 0)
        {
            enableCheat(id);
            _entered = eString();
        }
}

void eCheatCode::enableCheat(int id)
{
    if (id < 0 || id >= NUM_CHEATS)
    {
        dcolorRed();
        dprintf("eCheatCode::enableCheat(): cheatID=%i out of range.\n", id);
        dcolorNormal();
        return;
    }
    dcolorGreen();
    dprintf("eCheatCode::enableCheat: %i\n", id);
    dcolorNormal();
    Actor* actor = getActor();
    if (!_enabled[id])
    {
        // The gold medal can be won again and again: its flag never stays.
        _enabled[id] = id != WIN_GOLD_MEDAL;
        // Without a living actor or a sender the cheat is on all the same, but nobody is told.
        if (actor && _sender)
        {
            _sender->sendv(actor, "cheatActivated");
            _sender->sendv(actor, _Codes[id].message);
        }
    }
    else if (id == SHOW_HERO_POS || id == EASY_KILLING)
    {
        // These two switch off when entered again.
        _enabled[id] = false;
        if (actor && _sender)
            _sender->sendv(actor, "cheatActivated");
    }
    // kCheatNames has entries for ids 0 to 5 only; the test keeps ids 6 to 8 from reading past its
    // end.
    if (id <= LOADTEST)
        dprintf("%s\n", kCheatNames[id]);
}
