#include "game/sound/TagCheckerInterface.h"

#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/vm/Opcodes.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/Speaking.h"

#include <climits>
#include <cmath>

eTagCheckerInterface::~eTagCheckerInterface()
{
    speechList.empty();
}

void eTagCheckerInterface::checkTag(const eString& tag, const eString& messageName, State* state)
{
    bool audio = false;
    if (theLang.hasTag(audio, tag))
    {
        if (!audio || !speaksTag(messageName))
            return;
        const eString wave = eSpeaking::tagNameToWave(tag);
        if (speechList.find(wave) < 0)
            speechList.add(wave);
        if (_LocalisedWaves.find(this) < 0)
            _LocalisedWaves.add(this);
        return;
    }
    Actor* a = getActor();
    const eString where = state ? state->getFullName(a ? a->getScript() : nullptr) : eString();
    error("%s/checkTag: Tag <%s> not found in state <%s>.", messageName.c_str(), tag.c_str(), where.c_str());
}

void eTagCheckerInterface::checkAnim(const eString&, int, State*) {}

bool eTagCheckerInterface::speaksTag(const eString&) const
{
    return false;
}

void eTagCheckerInterface::uploadSpeech()
{
    // The nine leading characters are "voices_" and a language id.
    const eString folder = eString("voices_") + theLang.getVoiceLangID();
    for (const eString& p : speechList)
    {
        if (p.length() < 9)
            continue;
        const eString wave = folder + eString(p.c_str() + 9);
        if (!eSoundDevice::isNoSound && smplFileExists(wave))
            createSmpl(wave, true, false);
    }
}

void eTagCheckerInterface::end(Actor* a, State* state)
{
    eSpeechUploader::remove(this);
    Gadget::end(a, state);
}

void eTagCheckerInterface::checkTags(State* state)
{
    speechList.empty();
    eSpeechUploader::remove(this);
    if (!state)
        return;
    eTextWriterTagChecker checker(this);
    state->traverse(checker);
}

void eTextWriterTagChecker::action(State* s)
{
    state = s;
    s->processCode(*this);
}

int eTextWriterTagChecker::processFnct(Fnct* fn, StateRecord* s)
{
    textIndex = number = actorIndex = -1;
    target = nullptr;
    return CodeAction2::processFnct(fn, s);
}

int eTextWriterTagChecker::getGadget(unsigned short index)
{
    Actor* a = gadget->getActor();
    target = a && index < unsigned(a->gadgets.length()) ? a->gadgets[index].get() : nullptr;
    return 0;
}

int eTextWriterTagChecker::pushFloat(float f)
{
    // Out of range and NaN saturate rather than trap.
    number = std::isnan(f) ? 0 : (f >= 2147483648.0f ? INT_MAX : (f <= -2147483648.0f ? INT_MIN : int(f)));
    return 0;
}

int eTextWriterTagChecker::send(int messageIndex, unsigned char opcode)
{
    if ((opcode & ~7u) != E_OP_SEND || target != gadget)
    {
        target = nullptr;
        return 0;
    }
    const int kind = opcode & 7;
    const eArray<eString>& pool = Script::_stringPool;
    const eString name = messageIndex >= 0 && messageIndex < pool.length() ? pool[messageIndex] : eString();
    if (textIndex >= 0 && kind == MSGV_STR && textIndex < pool.length())
    {
        const eString& text = pool[textIndex];
        if ((name == "setText" || name == "setTag") && !text.isEmpty())
            gadget->checkTag(text, name, state);
        else if (name == "setAnim")
            gadget->checkAnim(text, actorIndex, state);
    }
    if (number >= 0 && kind == MSGV_F && name == "setActor")
        actorIndex = number;
    target = nullptr;
    return 0;
}
