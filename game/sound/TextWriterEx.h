// eTextWriterEx: the dialogue box. It writes a localised text on the screen
// letter by letter, two lines at a time, scrolls up a line whenever both are
// full, and tells its actor "textFinished" once the whole text has stood for
// a moment. With speakers (voice mode) it names up to four actors with an
// eSpeaking each: a voiced tag is said by the current speaker, whose speech
// sets the letter time so that the last letter shows half a second before
// the voice ends, and button 8 skips the line.
//
// All writers share two line fields and a "#REWIND#" marker under the group
// "$TextWriterGroup" of the common UI group: only one text shows at a time,
// the last one set. whoWroteLast tells whose text is up, so that another
// writer's restart leaves it alone; the last writer destroyed frees them.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/sound/TagCheckerInterface.h"

class eMaterial;
class eSpeaking;
class eTextField;
class eTextureStorage;


class eTextWriterEx : public eTagCheckerInterface, public ePostDrawCallback, public ePostUpdateCallback
{
    E_TYPE(eTextWriterEx)
    E_HANDLER(eTextWriterEx)
public:
    eTextWriterEx();
    ~eTextWriterEx() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    void checkAnim(const eString& anim, int actorIndex, State* state) override;
    // A voiced tag is spoken by "setTag" of a writer with speaking actors.
    bool speaksTag(const eString& messageName) const override;

    void postDraw(eDrawContext* dc) override;
    // Cuts the next line off the front of text.
    eStringW getTextLine(eStringW& text);
    // Produces text from tag when needed and lays its first two lines out.
    void updateTextField();
    void postUpdate() override;

    // Paces the current text to take frames - 15 frames to write.
    void setTextTime(float frames);
    void updateLetters(float d);
    void addActor(const eString& name);
    void mcastToVoiceActors(const char* message);
    void setIcon(eTextureStorage* storage);

    // The script's "setTag" (voiced) and "setText" (silent).
    void setTag(const eString& t);
    void setText(const eString& t);

    eArray<Actor*> actors;
    eArray<eSpeaking*> speakers;
    eString tag;
    float letterClock;
    int letterIndex;
    int lineIndex;
    int lineChars[2];
    bool isFinishing;
    bool isConverted;
    bool isLastPage;
    bool isIdle;
    int lineLetters[2];
    float endWait;
    int fadeCount[2];
    bool isRestarted;
    float letterTime;
    bool hideLastLine;
    bool centerText;
    eStringW text;
    float rightMargin, topMargin, leftMargin, textSize, lineSpacing;
    float iconPosX, iconPosY, iconScl;
    eMaterial* icon; // held by its texture storage
    float colorR, colorG, colorB;
    bool isVoiceMode;
    eString actor1Name, actor2Name, actor3Name, actor4Name;
    int currentActor;
    bool isTextFinished;
    bool isVoiced;
    bool skipLatch;
    float numInterpolationFrames;
    int varValue;
    eString variableName;

    static eRef<eTextField> textFields[2];
    static eRef<eTextField> rewindTextField;
    static bool textFieldInitialized;
    static Actor* whoWroteLast;
    static int instanceCounter;
    static const char* const TEXT_FIELDS_GROUP_NAME;

private:
    void startText(const eString& t, bool voiced);
    void registerCallbacks(bool on);
    bool callbacksRegistered = false;
};

extern unsigned int eTextWriterEx_ClassID;
