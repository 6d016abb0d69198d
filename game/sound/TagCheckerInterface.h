// eTagCheckerInterface: the base of the gadgets that show language texts
// named by tags written literally in their scripts (the dialogue writer, the
// hint panel). A misspelt tag or animation name should stop the game when
// the level starts, not when the line is finally reached, so at begin these
// gadgets walk the code of their begin state with an eTextWriterTagChecker.
//
// eTextWriterTagChecker: a visitor of compiled code that finds every message
// sent to the checked gadget and hands literal tags (of "setText" and
// "setTag") to checkTag and literal animation names (of "setAnim"), with
// the speaker chosen by the latest literal "setActor", to checkAnim. It sees
// literals only: the last string and number pushed in the same function.
//
// A literal tag that carries speech and that the gadget will speak is also
// kept in speechList, and the gadget waits among the speech uploaders, so
// that the level loader reads those speeches with the level instead of the
// speaking gadget reading each from the disc when its line is reached.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/String.h"
#include "engine/scene/Traverse.h"
#include "engine/script/vm/CodeAction2.h"
#include "game/sound/ScriptSnd.h"

class eTagCheckerInterface : public Gadget, public eSpeechUploader
{
public:
    ~eTagCheckerInterface() override;

    // Fatal "<message>/checkTag: Tag <tag> not found in state <state>." when
    // the language tables lack the tag (an empty tag, and every tag in the
    // lenient tag mode, pass). A tag that carries speech and that
    // messageName speaks goes into speechList.
    virtual void checkTag(const eString& tag, const eString& messageName, State* state);
    virtual void checkAnim(const eString& anim, int actorIndex, State* state);
    // Reloads the speeches of speechList in the current voice language; a
    // speech whose file is missing is left to the speaking gadget, which
    // names the actor and the tag when the line is reached.
    void uploadSpeech() override;
    // Whether the gadget speaks a voiced tag that the message sets.
    virtual bool speaksTag(const eString& messageName) const;
    // Leaves the speech uploaders: an ended gadget has no speeches to read.
    void end(Actor* actor, State* state) override;

    // Runs the checker over state and its sub-states; the speeches found
    // replace those of an earlier check.
    void checkTags(State* state);

    eArray<eString> speechList; // wave paths in the voice folder of a language
};

class eTextWriterTagChecker : public StateAction, public CodeAction2
{
public:
    explicit eTextWriterTagChecker(eTagCheckerInterface* g) : gadget(g) {}

    void action(State* s) override;
    int processFnct(Fnct* fn, StateRecord* s) override;
    int getGadget(unsigned short index) override;
    int getField(unsigned short) override { return target = nullptr, 0; }
    int getGlobalGadget(unsigned short) override { return target = nullptr, 0; }
    int getGlobalNode(unsigned short) override { return target = nullptr, 0; }
    int getNode(unsigned short) override { return target = nullptr, 0; }
    int pushText(int index) override { return textIndex = index, 0; }
    int pushInt(int n) override { return number = n, 0; }
    int pushFloat(float f) override;
    int send(int messageIndex, unsigned char opcode) override;

    eTagCheckerInterface* gadget;
    State* state = nullptr;
    Gadget* target = nullptr;
    int textIndex = -1;
    int number = -1;
    int actorIndex = -1;
};
