/*
 * Runs the contest hub as a tree of nodes and effects that begin builds and restart resets.
 * Presses on observed nodes, pad keys and the ends of effects all reach processAction as action
 * names, so browsing and closing take two steps: an effect is started, and its end raises the
 * action that finishes the job. checkAllowed turns the results manager's marks into flags that
 * canChoose, updateAllowed and choose read, so it has to run again after eventIndex changes. The
 * flags chosen and closing carry state between actions until restart clears them.
 */
#include "game/career/ContestChoice.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/ContestKinds.h"
#include "game/career/MetaGame.h"
#include "game/career/ResultsManager.h"
#include "game/shell/LevelList.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInfobox.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>
#include <iostream>

E_TYPE_IMPL(eContestChoice, eUIRoot, 0x3a2bb44, TYPE_CLASS, eContestChoice::handler, nullptr, 0)

namespace
{
// The discipline rows from the top: dressage, jumping, cross-country.
const int kRowOfKind[3] = {1, 0, 2};
// Indexed by contest kind: jumping 0, dressage 1, cross-country 2. The texts are the action names
// processAction compares against, so both places must agree.
const char* const kChooseActions[3] = {"choseJumping", "choseDressage", "choseCrossCountry"};
const char* const kKindTags[3] = {"wagon_contest_type_jumping", "wagon_contest_type_dressage",
                                  "wagon_contest_type_crosscountry"};
// Indexed by medal value: 0 to 2 are real medals and 3 is the picture for none.
const char* const kMedalFiles[4] = {"ui\\hud\\medals\\gold.tga", "ui\\hud\\medals\\silver.tga",
                                    "ui\\hud\\medals\\bronze.tga", "ui\\loadgame\\no_medal.tga"};
// The first four are picked by stageOf for an event whose stage is shut; the fifth is for an event
// whose predecessor is unfinished.
const char* const kClosedTags[5] = {"cannot_go_contest_1", "cannot_go_contest_2", "cannot_go_contest_3",
                                    "cannot_go_cci", "cannot_go_contest_preceding"};
// The pictures ship at their console sizes: the medal images 30 pixels, the
// back button 64.
constexpr float kInnerW = 597.33f, kInnerH = 448.0f;

// Builds the names under which results, effects and texts are looked up: "gp_t" and 4 give
// "gp_t4".
eString numbered(const char* prefix, int n)
{
    eString s;
    s.printf("%s%d", prefix, n);
    return s;
}

eMaterial* uiMaterial(const char* file)
{
    return createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false);
}

eUIImage* newImage(const char* file)
{
    return new eUIImage(uiMaterial(file));
}

bool success(const char* prefix, int n)
{
    return theResultsManager.getSuccess(numbered(prefix, n));
}

// The stage of an event: 0 for the first, 1 for events 1..3, 2 for 4..6
// and 3 for the final.
int stageOf(int event)
{
    return event == 0 ? 0 : (event <= 3 ? 1 : (event <= 6 ? 2 : 3));
}
} // namespace

eContestChoice::eContestChoice() = default;
// Defined here, where the node types that the header only forward-declares are complete for the
// eRef members.
eContestChoice::~eContestChoice() = default;

int eContestChoice::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // Each property is bound by its byte offset, so the call must fit the member's type:
        // eString for enumAutoSProp3, float for enumAutoFProp3. The defaults repeat the header's
        // initialisers and have to change with them.
        e->enumAutoSProp3("mode", int(offsetof(eContestChoice, mode)), "");
        e->enumAutoFProp3("mapAspect", int(offsetof(eContestChoice, mapAspect)), 2.0f);
        e->enumAutoFProp3("mapStartPosX", int(offsetof(eContestChoice, mapStartPosX)), -1.0f);
        e->enumAutoFProp3("mapStartPosY", int(offsetof(eContestChoice, mapStartPosY)), -1.0f);
        e->enumAutoFProp3("mapStartRot", int(offsetof(eContestChoice, mapStartRot)), -0.785398f);
        e->enumAutoFProp3("mapChangingTime", int(offsetof(eContestChoice, mapChangingTime)), 30.0f);
        e->enumAutoFProp3("enlightenmentTime", int(offsetof(eContestChoice, enlightenmentTime)), 30.0f);
        e->enumAutoFProp3("shadowShift", int(offsetof(eContestChoice, shadowShift)), 0.2f);
        e->enumAutoFProp3("shadowAlpha", int(offsetof(eContestChoice, shadowAlpha)), 0.5f);
        e->enumAutoGProp3("infobox", int(offsetof(eContestChoice, infobox)), &eUIInfobox::_TypeInfo);
        e->enumEvent("back", nullptr);
        // This event and the three after it are names that send passes to the script, so a renamed
        // event must change in both places.
        e->enumEvent("contestChosen", nullptr);
        e->enumEvent("contestChosenMultiplayer", nullptr);
        e->enumEvent("closed", nullptr);
        e->enumEvent("backPressed", nullptr);
        enumMethod<&eContestChoice::getContestName>(e, "getContestName", t);
        enumMethod<&eContestChoice::getContestLevelName>(e, "getContestLevelName", t);
        enumMethod<&eContestChoice::getContestTypeName>(e, "getContestTypeName", t);
        enumMethod<&eContestChoice::getContestType>(e, "getContestType", t);
    }
    // The base gets the message even after an enum, so it can add its own entries.
    return eUIRoot::handler(self, msg);
}

// Static, so it works without a screen; a level of no contest kind gives CONTEST_OTHER.
int eContestChoice::getCurrentLevelType()
{
    return currentContestKind();
}

// --- Building ------------------------------------------------------------------------

void eContestChoice::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    for (int k = 0; k < 3; ++k)
        kindNames[k] = theLang.convert(kKindTags[k]);
    theResultsManager.computePlayerPoints();

    const float W = ORTHO_W, H = ORTHO_H;
    fullArea = new eUIArrayArea();
    eUIFactory::setupFullScreen(this, fullArea.get());
    fullArea->setMaxSpace(ePoint2(W, H));
    background = newImage("ui\\hub\\maps\\black_background.tga");
    fullArea->addFloatingCell(background.get(), ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eUINode::CENTER);
    background->setFitToMaxSpace(true);
    for (int m = 0; m < NUM_EVENTS; ++m)
    {
        char file[64];
        std::snprintf(file, sizeof file, "ui\\hub\\maps\\map%d.tga", m);
        maps[m] = newImage(file);
        // The map is twice as wide as the screen is high. Its left edge at (W/2 - H)/W plus half
        // its width, H/W, makes 0.5, so it stays centred whatever W is.
        fullArea->addFloatingCell(maps[m].get(), ePoint2((0.5f * W - H) / W, 0.0f), ePoint2(2.0f * H / W, 1.0f),
                                  eUINode::CENTER);
        maps[m]->setFitToMaxSpace(true);
        // Event 0 is the one shown first, matching the eventIndex set further down.
        maps[m]->setBlendMod(m == 0 ? 1.0f : 0.0f);
    }

    // The 4:3 part of the screen, centred.
    eUIArrayArea* inner = new eUIArrayArea();
    // 597.33 is 448 * 4 / 3. Half of the width left over goes to the left of the area.
    fullArea->addFloatingCell(inner, ePoint2(0.5f * (W - kInnerW) / W, 0.0f), ePoint2(kInnerW, kInnerH),
                              eUINode::CENTER);
    // Adds an area to the 4:3 part and puts a frame around it. The area must be added before its
    // max space is read, because the frame's middle is that size less a 16-unit border on both
    // sides.
    auto framedArea = [inner](const ePoint2& pos, const ePoint2& space, const char* frames) {
        eUIArrayArea* area = new eUIArrayArea();
        inner->addFloatingCell(area, pos, space, eUINode::CENTER);
        const ePoint2 size = area->getMaxSpace();
        new eUIFactory::eFrame(area, frames, ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f),
                               ePoint2(size.x - 32.0f, size.y - 32.0f), false);
        return area;
    };
    disciplineFrame = framedArea(ePoint2(0.07f, 0.08f), ePoint2(0.51f, 0.6f), "ui//frame//");
    titleFrame = framedArea(ePoint2(0.05f, 0.05f), ePoint2(0.55f, 0.13f), "ui//frame2//");

    titleText = new eUITextArea();
    titleFrame->addFloatingCell(titleText.get(), ePoint2(0.15f, 0.05f), ePoint2(0.7f, 0.95f), eUINode::CENTER);
    titleText->setTextAlignment(eUITextArea::CENTER);
    titleText->setForceFitInOneLine(true);
    titleText->setFontSize(0.5f);
    const float frameH = titleFrame->getMaxSpace().y, frameW = titleFrame->getMaxSpace().x;
    // Leaves 8 units free above and below the arrow, which is why both arrows start at y = 8.
    const float arrow = frameH - 16.0f;
    leftArrow = newImage("ui/startmenu/left.tga");
    rightArrow = newImage("ui/startmenu/right.tga");
    titleFrame->addFloatingCell(leftArrow.get(), ePoint2(8.0f, 8.0f), ePoint2(arrow, arrow), eUINode::LEFT);
    titleFrame->addFloatingCell(rightArrow.get(), ePoint2(frameW - 8.0f - arrow, 8.0f), ePoint2(arrow, arrow),
                                eUINode::RIGHT);
    for (eUIImage* img : {leftArrow.get(), rightArrow.get()})
    {
        img->setFitToMaxSpace(true);
        img->setIgnoreDrawingArea(true);
    }

    for (int kind = 0; kind < 3; ++kind)
    {
        // Rows are 0.19 of the frame apart: dressage at 0.15, jumping at 0.34, cross-country at
        // 0.53.
        const float y = 0.15f + 0.19f * float(kRowOfKind[kind]);
        medalImages[kind] = new eUIImage();
        // The 30-pixel medal drawn from the top of its cell: moved down to the
        // middle of its row.
        const float medalDown = 0.5f * (0.19f - 30.0f / disciplineFrame->getMaxSpace().y);
        // In a frame 268.8 units high the medal takes 30 / 268.8 = 0.112 of the height, so it
        // moves down by half of 0.19 - 0.112, about 0.039.
        disciplineFrame->addFloatingCell(medalImages[kind].get(), ePoint2(0.75f, y + medalDown),
                                         ePoint2(0.15f, 0.19f), eUINode::CENTER);
        medalImages[kind]->setSize(ePoint2(30.0f, 30.0f), true);
        // Each text in an area of its own: the selection's highlight goes
        // behind the text's parent.
        eUIArrayArea* row = new eUIArrayArea();
        disciplineFrame->addFloatingCell(row, ePoint2(0.1f, y), ePoint2(0.65f, 0.19f), eUINode::LEFT);
        eUITextArea* text = new eUITextArea();
        disciplineTexts[kind] = text;
        row->addFloatingCell(text, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eUINode::LEFT);
        text->setAlignment(eUINode::LEFT);
        text->setTextAlignment(eUITextArea::LEFT);
        text->setFontSize(0.43f);
        text->setForceFitInOneLine(true);
        text->setIgnoreDrawingArea(true);
        text->setText(kindNames[kind]);
    }
    eUIImage* line = newImage("ui\\loadgame\\white_line_v.tga");
    disciplineFrame->addFloatingCell(line, ePoint2(0.1f, 0.72f), ePoint2(0.8f, 0.02f), eUINode::CENTER);
    line->setFitToMaxSpace(true);

    for (int m = 0; m < NUM_EVENTS; ++m)
        eventNames[m] = theLang.convert(numbered("eventName_", m));

    // "show" fades the whole screen in; its backward end closes the screen.
    eUIParallelEffect* restartEffect = _restartEffect.get();
    eUIBlendEffect* show = new eUIBlendEffect(nullptr, fullArea.get(), 0.3f, 0.0f, 1.0f);
    addEffect("show", show, "", "closed", false);
    // An effect of no length in the restart set: the screen starts out invisible, ready for "show"
    // to fade it in.
    new eUIBlendEffect(restartEffect, fullArea.get(), 0.0f, 0.0f, 0.0f);
    for (int m = 0; m < NUM_EVENTS; ++m)
    {
        // One effect per event fades its map. The title and the medals are shared by all eight, so
        // they fade out with the old map and in with the new one.
        eUIParallelEffect* one = new eUIParallelEffect();
        new eUIBlendEffect(one, titleText.get(), 0.2f, 0.0f, 1.0f);
        for (int kind = 0; kind < 3; ++kind)
            new eUIBlendEffect(one, medalImages[kind].get(), 0.2f, 0.0f, 1.0f);
        new eUIBlendEffect(one, maps[m].get(), 0.2f, 0.0f, 1.0f);
        // Only the backward end raises an action. That is how browse learns that the old event has
        // faded out and the next may appear.
        addEffect(numbered("show", m), one, "", "showCurrentBG", false);
    }
    eUIParallelEffect* chosenEffect = new eUIParallelEffect();
    new eUIBlendEffect(chosenEffect, titleFrame.get(), 0.7f, 1.0f, 0.0f);
    new eUIBlendEffect(chosenEffect, disciplineFrame.get(), 0.8f, 1.0f, 0.0f);
    // Fades the two frames but leaves the map standing. The forward end raises "contestChosen",
    // which processAction passes on to the script.
    addEffect("contestChosen", chosenEffect, "contestChosen", "", false);
    // Undoes the fade of "contestChosen"; without these two the frames would still be invisible
    // when the screen is restarted after a choice.
    new eUIBlendEffect(restartEffect, titleFrame.get(), 0.0f, 1.0f, 1.0f);
    new eUIBlendEffect(restartEffect, disciplineFrame.get(), 0.0f, 1.0f, 1.0f);

    // In multiplayer mode the materials stay null, and setMedals returns before using them. The
    // mode therefore has to be set before begin and not switched afterwards.
    if (!isMultiplayerMode())
        for (int m = 0; m < 4; ++m)
            medalMaterials[m] = uiMaterial(kMedalFiles[m]);
    eventIndex = 0;
    for (int i = 0; i < 5; ++i)
        closedMessages[i] = theLang.convert(kClosedTags[i]);

    backButton = newImage("ui\\loadGame\\back.tga");
    disciplineFrame->addFloatingCell(backButton.get(), ePoint2(0.1f, 0.76f), ePoint2(50.0f, 50.0f), eUINode::LEFT_TOP);
    // The picture is larger than its 50-unit cell, hence the ignored drawing area.
    backButton->setSize(ePoint2(64.0f, 64.0f), true);
    backButton->setIgnoreDrawingArea(true);

    // What the pointer and the pad choose.
    const float bounce = eUIFactory::ON_SELECT_BOUNCE_TIME;
    observe("left", leftArrow.get(),
            eUIFactory::createBouncingEffect(leftArrow.get(), bounce, eUIFactory::ON_SELECT_SMALL_ITEM_RANGE), true,
            PLAY_FORWARD_BACKWARD, "", "");
    observe("right", rightArrow.get(),
            eUIFactory::createBouncingEffect(rightArrow.get(), bounce, eUIFactory::ON_SELECT_SMALL_ITEM_RANGE), true,
            PLAY_FORWARD_BACKWARD, "", "");
    // Goes through the rows rather than the kinds, so the texts are registered in the order they
    // have on screen: dressage, jumping, cross-country.
    for (int row = 0; row < 3; ++row)
        for (int kind = 0; kind < 3; ++kind)
            if (kRowOfKind[kind] == row)
                observe(kChooseActions[kind], disciplineTexts[kind].get(),
                        eUIFactory::createTextSelectionEffect(disciplineTexts[kind].get(), restartEffect,
                                                              "ui\\menu\\selection.tga"),
                        true, PLAY_FORWARD_BACKWARD, "", "");
    observe("back", backButton.get(), eUIFactory::createBouncingEffect(backButton.get(), bounce, 1.1f), true,
            PLAY_FORWARD_BACKWARD, "", "");
    // The pad's buttons raise the same actions as the arrows, so both end in browse.
    addKeyLink(BUTTON_LEFT, "left");
    addKeyLink(BUTTON_RIGHT, "right");
}

// Makes the screen ready for another showing. eventIndex is kept, so the player comes back to the
// event last browsed to.
void eContestChoice::restart()
{
    eUIRoot::restart();
    // Without a title begin has not built the nodes used below.
    if (!titleText)
        return;
    chosen = false;
    // The asset's restart brought every map back; only the shown event's
    // stays.
    for (int m = 0; m < NUM_EVENTS; ++m)
        maps[m]->setBlendMod(m == eventIndex ? 1.0f : 0.0f);
    background->setBlend(0.0f);
    titleText->setBlend(1.0f);
    titleText->setText(getContestName());
    closing = false;
    // The flags must be fresh before updateAllowed, which reads them through canChoose for the
    // current event.
    checkAllowed();
    updateAllowed();
    setMedals();
}

// --- The rules ------------------------------------------------------------------------------

void eContestChoice::checkAllowed()
{
    // Every flag is set here, so canChoose and choose need no multiplayer case of their own.
    if (isMultiplayerMode())
    {
        for (bool& open : stageOpen)
            open = true;
        eventOpen = precedingDone = dressageDone = true;
        return;
    }
    // Stages 0 to 2 build on one another: one missing training mark shuts its own stage and the
    // later ones of these three.
    stageOpen[0] = success("gp_t", 1) && success("gp_t", 2) && success("gp_t", 4) && success("gp_t", 5);
    stageOpen[1] = stageOpen[0] && success("gp_t", 6) && success("gp_t", 7) && success("gp_t", 8);
    stageOpen[2] = stageOpen[1] && success("gp_t", 9) && success("gp_t", 10);
    // The final starts as open and is shut by the first missing mark, which also ends the lookups.
    // Numbers 5 to 7 belong to the events with index 4 to 6, the whole of stage 2, in all three
    // disciplines.
    stageOpen[3] = true;
    for (const char* prefix : {"gp_j", "gp_c", "gp_d"})
        for (int n = 5; n <= 7 && stageOpen[3]; ++n)
            stageOpen[3] = success(prefix, n);
    stageOpen[3] = stageOpen[3] && theResultsManager.qualifiedForFinal();
    eventOpen = stageOpen[stageOf(eventIndex)];
    // Event numbers are one above the index, so eventIndex itself is the number of the event
    // before: at index 3 the marks asked for are those of event 3, whose index is 2. The first
    // event has no predecessor and passes.
    precedingDone = eventIndex == 0 || (success("gp_J", eventIndex) && success("gp_D", eventIndex) &&
                                        success("C", eventIndex));
    // Asks for a result, not for a success mark: a dressage that was ridden but failed still opens
    // the other two disciplines.
    dressageDone = theResultsManager.isResultSet(numbered("gp_D", eventIndex + 1));
    // precedingDone is left alone, so the previous event must still be passed. stageOpen also
    // keeps its real values.
    if (theGame.getPersistentFloat(13) == 11.0f)
        eventOpen = dressageDone = true;
}

// Judges by the flags of the last checkAllowed. With the event open and no dressage result yet,
// kind 1 gives true and kinds 0 and 2 give false.
bool eContestChoice::canChoose(int kind) const
{
    if (!eventOpen || !precedingDone)
        return false;
    return kind == CONTEST_DRESSAGE || dressageDone;
}

// Needs checkAllowed to have run for the current event. Disciplines that cannot be chosen are
// drawn at half strength.
void eContestChoice::updateAllowed()
{
    for (int kind = 0; kind < 3; ++kind)
    {
        const bool can = canChoose(kind);
        if (disciplineTexts[kind])
            disciplineTexts[kind]->setBlend(can ? 1.0f : 0.5f);
        // With other control types the texts stay active even when shut; choose tests the rules
        // again itself, so a press on one has no effect.
        if (theGlobalSettings.getControlType() == 0)
            setObservedActive(kChooseActions[kind], can);
    }
    updateNotAllowedInfo();
}

void eContestChoice::updateNotAllowedInfo()
{
    checkAllowed();
    // Multiplayer leaves the infobox text as it is.
    if (isMultiplayerMode())
        return;
    if (!eventOpen)
    {
        const int stage = stageOf(eventIndex);
        // The closed stage comes before the unfinished predecessor, so only one reason is shown
        // when both apply. Index 4 of the final branch, for example, asks for stage 2, whose
        // message is the third.
        setInfo(closedMessages[stage]);
    }
    else if (!precedingDone)
        setInfo(closedMessages[4]);
    else
        setInfo(eStringW());
}

// Shows the medals of the current event: at index 2 the results "j3", "d3" and "c3" are read, in
// the order of the kinds.
void eContestChoice::setMedals()
{
    if (isMultiplayerMode())
        return;
    const int n = eventIndex + 1;
    static const char* const prefixes[3] = {"j", "d", "c"};
    for (int kind = 0; kind < 3; ++kind)
    {
        int medal = theResultsManager.getMedal(numbered(prefixes[kind], n));
        // Values outside gold to bronze become 3, the picture for no medal, which keeps the index
        // within the four materials.
        if (medal < 0 || medal > 2)
            medal = 3;
        if (medalImages[kind])
            medalImages[kind]->setImage(medalMaterials[medal].get());
    }
}

// The text is kept even without an infobox, so getInfoText can still answer.
void eContestChoice::setInfo(const eStringW& text)
{
    infoText = text;
    if (infobox)
        infobox->setText(text);
}

// --- Script interface -------------------------------------------------------------------------

eStringW eContestChoice::getContestName()
{
    // An index outside the eight events gives an empty text instead of reading past the array.
    return eventIndex >= 0 && eventIndex < NUM_EVENTS ? eventNames[eventIndex] : eStringW();
}

// Names the last choice, so it is meaningful once choose has set chosenKind: dressage at index 4
// gives "D5".
eString eContestChoice::getContestLevelName()
{
    const char* letter = chosenKind == CONTEST_JUMPING ? "J" : (chosenKind == CONTEST_DRESSAGE ? "D" : "C");
    return numbered(letter, eventIndex + 1);
}

eStringW eContestChoice::getContestTypeName()
{
    return chosenKind >= 0 && chosenKind < 3 ? kindNames[chosenKind] : eStringW();
}

// --- Actions ----------------------------------------------------------------------------------------

void eContestChoice::send(const char* event)
{
    // Without an actor there is no script to tell, and the event is dropped.
    if (actor)
        sendv(actor, event);
}

// Accepts one choice per showing: chosen stays set until restart, so a second press during the
// fade does nothing. The rules are checked afresh, since the action may arrive for a discipline
// drawn as shut.
void eContestChoice::choose(int kind)
{
    checkAllowed();
    if (!eventOpen || chosen || !precedingDone)
        return;
    if (kind != CONTEST_DRESSAGE && !dressageDone)
        return;
    chosen = true;
    chosenKind = kind;
    // A multiplayer sequence hears of the choice at once and the whole screen fades out. Otherwise
    // the script is told only when the "contestChosen" effect has ended.
    if (theMetaGame.isMultiplayerSequence())
    {
        send("contestChosenMultiplayer");
        playEffect("show", BACKWARD, true);
    }
    else
        playEffect("contestChosen", FORWARD, true);
    setInfo(eStringW());
    // From here browse ignores the arrows until restart clears the flag.
    if (isMultiplayerMode())
        closing = true;
}

// Starts the change to another event. The index moves now, but the new map, title and medals wait
// for "showCurrentBG", when the old ones have faded out.
void eContestChoice::browse(int step)
{
    if (closing)
        return;
    // Must come before the index changes, because the effect to run backwards is the old event's.
    playEffect(numbered("show", eventIndex), BACKWARD, true);
    eventIndex += step;
    // A demo stays on the first event whichever way the player browses.
    if (theGlobalSettings.isDemo())
        eventIndex = 0;
    // The events form a ring: left from 0 leads to 7, right from 7 leads to 0.
    if (eventIndex < 0)
        eventIndex = NUM_EVENTS - 1;
    else if (eventIndex >= NUM_EVENTS)
        eventIndex = 0;
    checkAllowed();
    updateAllowed();
    background->setBlend(1.0f);
}

void eContestChoice::processAction(const eString& name)
{
    eUIRoot::processAction(name);
    // The trace names what the hub does; the screen base's generic "accept"
    // and "cancel", which come with every press and change nothing here,
    // would only bury it.
    static const char* const kAnswered[] = {"showCurrentBG", "choseJumping", "choseDressage", "choseCrossCountry",
                                            "left", "right", "contestChosen", "closed", "back"};
    for (const char* a : kAnswered)
        if (name == a)
            logStream() << "  eContestChoice::processAction " << name.c_str() << std::endl;
    if (!titleText)
        return;
    // Raised when the old event's effect has run back to its start. eventIndex already names the
    // new event, and the title and medals are invisible, so their contents can be swapped unseen.
    if (name == "showCurrentBG")
    {
        playEffect(numbered("show", eventIndex), FORWARD, true);
        titleText->setText(getContestName());
        setMedals();
    }
    else if (name == "choseJumping")
        choose(CONTEST_JUMPING);
    else if (name == "choseDressage")
        choose(CONTEST_DRESSAGE);
    else if (name == "choseCrossCountry")
        choose(CONTEST_CROSS_COUNTRY);
    else if (name == "left")
        browse(-1);
    else if (name == "right")
        browse(1);
    else if (name == "contestChosen")
        send("contestChosen");
    else if (name == "closed")
    {
        setInfo(eStringW());
        closing = true;
        // The backward end of "show" leads here after a choice in a multiplayer sequence as well
        // as after "back"; chosen tells the two apart.
        send(chosen ? "contestChosen" : "closed");
    }
    else if (name == "back")
    {
        // The script hears "backPressed" at once, while "closed" follows when the fade ends.
        // Setting closing first keeps the arrows from changing the event meanwhile.
        closing = true;
        playEffect("show", BACKWARD, true);
        setInfo(eStringW());
        background->setBlend(0.0f);
        send("backPressed");
    }
}
