/*
 * Builds the slot screen in begin, clears its state in restart and then reacts to named actions
 * that all arrive in processAction. The script fills slots through setSlotName, which marks them
 * occupied; that flag decides what can be chosen in load mode. A chosen slot is kept in
 * selectedSlot and shown by its marker, and the script is told by an event. Confirming or going
 * back plays the "show" effect backward, and the final event is sent only when "closed" arrives.
 */
#include "game/screens/UILoadGame.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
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
#include "engine/ui/UITextArea.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(eUILoadGame, eUIRoot, 0x7133360, TYPE_CLASS, eUILoadGame::handler, nullptr, 0)

namespace
{
// The script passes this to setSlotName in place of a profile name.
const char* const kCorruptedMarker = "#corrupted#";
// Every text at least the menus' size: smaller is hard to read on the
// 640 x 480 picture.
constexpr float kFontSize = 0.5f;

eUIImage* newImage(const char* file)
{
    return new eUIImage(createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false));
}

// The alignment places the cell in its parent, but the text inside is centred only for CENTER;
// every other alignment gives left-aligned text.
eUITextArea* newText(eUIArrayArea* parent, const ePoint2& pos, const ePoint2& space, eUINode::AlignmentType alignment, float font,
                     bool oneLine)
{
    eUITextArea* t = new eUITextArea();
    parent->addFloatingCell(t, pos, space, alignment);
    t->setFontSize(font);
    t->setTextAlignment(alignment == eUINode::CENTER ? eUITextArea::CENTER : eUITextArea::LEFT);
    t->setForceFitInOneLine(oneLine);
    return t;
}

// The slot index after the prefix, or -1 when the name does not start so.
int slotAfter(const eString& name, const char* prefix)
{
    // Reads back the names made by pressName and selectionName, so their prefixes must stay in
    // step with the ones given here. With "pressedSlot", the name "pressedSlot3" gives 3, while
    // "pressedSlot6" is out of range and "pressedSlot" has no digits, so both give -1. A number
    // too big for long is held at its limit by strtol and fails the range test too.
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name.c_str(), prefix, n) != 0)
        return -1;
    char* end = nullptr;
    const long slot = std::strtol(name.c_str() + n, &end, 10);
    if (end == name.c_str() + n || slot < 0 || slot >= eUILoadGame::NUM_SLOTS)
        return -1;
    return int(slot);
}

bool atStart()
{
    return theGame.getCurrentLevelDiskName() == "sp_start";
}
} // namespace

eUILoadGame::eUILoadGame() = default;
eUILoadGame::~eUILoadGame() = default;

int eUILoadGame::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // begin reads this flag for the title and the kind of traversal, so it has to be set
        // before the screen begins.
        e->enumAutoBProp3("isLoadMode", int(offsetof(eUILoadGame, isLoadMode)), false);
        enumMethod<&eUILoadGame::setSlotName>(e, "setSlotName", t);
        enumMethod<&eUILoadGame::setInfoName>(e, "setInfoName", t);
        enumMethod<&eUILoadGame::setInfoDifficulty>(e, "setInfoDifficulty", t);
        enumMethod<&eUILoadGame::setInfoMedals>(e, "setInfoMedals", t);
        enumMethod<&eUILoadGame::setInfoVisible>(e, "setInfoVisible", t);
        enumMethod<&eUILoadGame::setBackEnabled>(e, "setBackEnabled", t);
        enumMethod<&eUILoadGame::getSelectedSlot>(e, "getSelectedSlot", t);
        e->enumEvent("slotSelected", nullptr);
        e->enumEvent("selectionConfirmed", nullptr);
        e->enumEvent("back", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

eString eUILoadGame::pressName(int slot)
{
    eString s;
    s.printf("pressedSlot%d", slot);
    return s;
}

eString eUILoadGame::selectionName(int slot)
{
    eString s;
    s.printf("selectionChangedTo%d", slot);
    return s;
}

// The cast holds because begin stores nothing but an eUISmallFrameWithText in titleFrame. Before
// begin the result is null.
eUITextArea* eUILoadGame::getTitleText() const
{
    return titleFrame ? static_cast<eUIFactory::eUISmallFrameWithText*>(titleFrame.get())->getText() : nullptr;
}

// --- Building ------------------------------------------------------------------------------

void eUILoadGame::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eUIParallelEffect* restartEffect = _restartEffect.get();
    // Load mode skips empty slots, so it moves by a grid whose links are laid when "shown" arrives
    // and the occupied slots are known.
    if (isLoadMode)
        setTraversionType(GRID);

    eUIArrayArea* root = new eUIArrayArea();
    eUIFactory::setup43Screen(this, root);
    root->setMaxSpace(ePoint2(ORTHO_W, ORTHO_H));
    eUIFactory::eUIBigFrame* frame =
        new eUIFactory::eUIBigFrame(restartEffect, root, true, ePoint2(0.1f, 0.1f), ePoint2(0.8f, 0.75f));

    eUIArrayArea* titleArea = new eUIArrayArea();
    root->addFloatingCell(titleArea, ePoint2(0.0f, 0.05f), ePoint2(1.0f, 0.1f), eUINode::CENTER);
    // Outside load mode the title depends on the level: a new game on the start level, elsewhere a
    // choice of the slot for the progress.
    const char* titleTag = isLoadMode ? "slot_selection_load_game"
                                      : (atStart() ? "slot_selection_new_game" : "select_slot_progress");
    eUIFactory::eUISmallFrameWithText* title = new eUIFactory::eUISmallFrameWithText(
        restartEffect, titleArea, theLang.convert(titleTag), true, ePoint2(-1.0f, -1.0f), kFontSize, 3);
    titleFrame = title;

    eUIArrayArea* slotsArea = new eUIArrayArea();
    frame->addFloatingCell(slotsArea, ePoint2(0.0175f, 0.15f), ePoint2(0.5f, 0.65f), eUINode::CENTER);
    for (int i = 0; i < NUM_SLOTS; ++i)
    {
        eUIArrayArea* slot = new eUIArrayArea();
        slotAreas[i] = slot;
        // Each slot takes a sixth of the column less a margin of 0.01 above and below. Slot 5
        // starts at 0.01 + 5/6, about 0.843, and ends at 0.99.
        slotsArea->addFloatingCell(slot, ePoint2(0.01f, 0.01f + float(i) / 6.0f),
                                   ePoint2(0.98f, 1.0f / 6.0f - 0.02f), eUINode::CENTER);
        eUIImage* back = newImage(i % 2 == 0 ? "ui/loadgame/tlo2_slot.tga" : "ui/loadgame/tlo1_slot.tga");
        back->setFitToMaxSpace(true);
        slot->setBackground(back);
        slotTexts[i] = newText(slot, ePoint2(0.03f, 0.0f), ePoint2(0.84f, 1.0f), eUINode::LEFT, kFontSize, true);
        eUIEffect* highlight =
            eUIFactory::createEnlightenmentEffect(back, 0.3f, 1.0f, "ui\\loadgame\\selekcja.tga", restartEffect);
        // The slot reports two different names: one for a press and one for the selection landing
        // on it. processAction tells them apart by prefix.
        observe(pressName(i), slot, highlight, true, PLAY_FORWARD_BACKWARD, selectionName(i), "");
        markers[i] = newImage("ui/loadgame/kropka.tga");
        slot->addFloatingCell(markers[i].get(), ePoint2(0.87f, 0.05f), ePoint2(0.13f, 0.95f), eUINode::CENTER);
        markers[i]->setSize(ePoint2(24.0f, 24.0f), true);
        markers[i]->setBlend(0.0f);
        // Zero-length blends to 0 in the restart effect make the slot and its text transparent
        // again, ready for "show" to fade them in.
        new eUIBlendEffect(restartEffect, slot, 0.0f, 0.0f, 0.0f);
        new eUIBlendEffect(restartEffect, slotTexts[i].get(), 0.0f, 0.0f, 0.0f);
    }

    infoArea = new eUIArrayArea();
    frame->addFloatingCell(infoArea.get(), ePoint2(0.55f, 0.15f), ePoint2(0.45f, 0.8f), eUINode::CENTER);
    eUIArrayArea* info = infoArea.get();
    infoNameText = newText(info, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 0.14f), eUINode::LEFT, kFontSize, true);
    newText(info, ePoint2(0.0f, 0.14f), ePoint2(1.0f, 0.08f), eUINode::LEFT, kFontSize, true)
        ->setText(theLang.convert("slot_selection_difficulty"));
    difficultyText = newText(info, ePoint2(0.0f, 0.22f), ePoint2(1.0f, 0.08f), eUINode::LEFT, kFontSize, true);
    newText(info, ePoint2(0.0f, 0.32f), ePoint2(1.0f, 0.08f), eUINode::LEFT, kFontSize, true)
        ->setText(theLang.convert("slot_selection_medals"));
    const char* const medals[3] = {"ui\\loadGame\\medal_gold.tga", "ui\\loadGame\\medal_silver.tga",
                                   "ui\\loadGame\\medal_brown.tga"};
    for (int m = 0; m < 3; ++m)
    {
        const ePoint2 cell(0.3f * float(m), 0.41f);
        eUIImage* medal = newImage(medals[m]);
        info->addFloatingCell(medal, cell, ePoint2(0.3f, 0.3f), eUINode::CENTER);
        medal->setSize(ePoint2(48.0f, 48.0f), true);
        // The count takes the same cell as its medal picture, so the number is centred over it.
        // The cells start at 0, 0.3 and 0.6 across.
        medalTexts[m] = newText(info, cell, ePoint2(0.3f, 0.3f), eUINode::CENTER, 0.6f, false);
        medalTexts[m]->setOutline(true);
    }

    eUIImage* divider = newImage("ui\\loadgame\\white_line.tga");
    frame->addFloatingCell(divider, ePoint2(0.525f, 0.1f), ePoint2(0.01f, 0.8f), eUINode::CENTER);
    divider->setFitToMaxSpace(true);

    okButton = newImage("ui\\loadGame\\ok_button.tga");
    frame->addFloatingCell(okButton.get(), ePoint2(0.82f, 0.82f), ePoint2(0.2f, 0.15f), eUINode::LEFT_TOP);
    okButton->setSize(ePoint2(64.0f, 64.0f), true);
    okButton->setIgnoreDrawingArea(true);
    // OK starts inactive and is made active by setInfoName, once the panel has a profile to show.
    observe("ok", okButton.get(), eUIFactory::createBouncingEffect(okButton.get(), 0.73f, 1.1f), false,
            LOOP_WHILE_ACTIVE, "", "");

    backButton = newImage("ui\\loadGame\\back.tga");
    frame->addFloatingCell(backButton.get(), ePoint2(0.03f, 0.82f), ePoint2(50.0f, 50.0f), eUINode::LEFT_TOP);
    backButton->setSize(ePoint2(64.0f, 64.0f), true);
    backButton->setIgnoreDrawingArea(true);
    // Going back is offered from the beginning only on the start level; elsewhere the script can
    // allow it with setBackEnabled.
    const bool backOn = atStart();
    observe("back", backButton.get(), eUIFactory::createBouncingEffect(backButton.get(), 0.73f, 1.1f), backOn,
            LOOP_WHILE_ACTIVE, "backSelected", "");
    backButton->setBlend(backOn ? 1.0f : 0.0f);

    // Converted once here and kept, since restart and the setters write these texts again and
    // again.
    amateurText = theLang.convert("slot_selection_difficulty_amateur");
    professionalText = theLang.convert("slot_selection_difficulty_professional");
    emptySlotText = theLang.convert("savegame_empty_slot");
    expertText = theLang.convert("slot_selection_difficulty_expert");
    if (theGlobalSettings.isXboxOrSim())
        corruptedText = theLang.convert("xbox_snamecorrupted");

    // The frames come in, the slots and buttons fade in, then their texts,
    // then the panel.
    eUISerialEffect* show = new eUISerialEffect();
    // Effects given "show" as parent run one after another, and those inside a parallel effect run
    // together. After the frames come three steps of 0.2 seconds each: boxes, texts, panel.
    eUIParallelEffect* frames = new eUIParallelEffect(show);
    frames->addEffect(frame->getShowEffect());
    frames->addEffect(title->getShowEffect());
    eUIParallelEffect* boxes = new eUIParallelEffect(show);
    for (int i = 0; i < NUM_SLOTS; ++i)
        new eUIBlendEffect(boxes, slotAreas[i].get(), 0.2f, 0.0f, 1.0f);
    for (eUINode* n : {static_cast<eUINode*>(divider), static_cast<eUINode*>(okButton.get()),
                       static_cast<eUINode*>(backButton.get())})
    {
        new eUIBlendEffect(boxes, n, 0.2f, 0.0f, 1.0f);
        new eUIBlendEffect(restartEffect, n, 0.0f, 0.0f, 0.0f);
    }
    eUIParallelEffect* texts = new eUIParallelEffect(show);
    for (int i = 0; i < NUM_SLOTS; ++i)
        new eUIBlendEffect(texts, slotTexts[i].get(), 0.2f, 0.0f, 1.0f);
    new eUIBlendEffect(show, infoArea.get(), 0.2f, 0.0f, 1.0f);
    // The two names are the actions for the end of the forward and the backward run; processAction
    // waits for both.
    addEffect("show", show, "shown", "closed", true);
}

void eUILoadGame::restart()
{
    eUIRoot::restart();
    // Without the nodes built by begin there is nothing to reset.
    if (!infoArea)
        return;
    for (int i = 0; i < NUM_SLOTS; ++i)
    {
        slotTexts[i]->setText(emptySlotText);
        slotTexts[i]->setFontColor(ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
        // Occupancy does not survive a restart, so the script must name the slots again
        // afterwards.
        occupied[i] = false;
        markers[i]->setBlend(0.0f);
        // With control type 0 an empty slot cannot be pressed in load mode until setSlotName
        // activates it. With a pad the slots are left as they are, and processAction refuses the
        // empty ones instead.
        if (theGlobalSettings.getControlType() == 0)
            setObservedActive(pressName(i), !isLoadMode);
    }
    selectedSlot = -1;
    infoArea->setBlend(0.0f);
    okButton->setBlend(0.0f);
    confirmed = false;
}

// --- Script interface -------------------------------------------------------------------------

void eUILoadGame::setSlotName(int slot, eStringW name)
{
    // An index outside 0 to 5, or a call before begin, is ignored.
    if (slot < 0 || slot >= NUM_SLOTS || !slotTexts[slot])
        return;
    if (name == eStringW(kCorruptedMarker))
    {
        // Empty except where the platform has a text for it: the slot
        // shows blank but stays occupied.
        slotTexts[slot]->setText(corruptedText);
        slotTexts[slot]->setFontColor(ePoint4(1.0f, 0.0f, 0.0f, 1.0f));
    }
    else
    {
        slotTexts[slot]->setText(name);
        slotTexts[slot]->setFontColor(ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    if (isLoadMode && theGlobalSettings.getControlType() == 0)
        setObservedActive(pressName(slot), true);
    // Set for a corrupted slot as well, so it can be chosen like a named one.
    occupied[slot] = true;
}

void eUILoadGame::setInfoName(eStringW name)
{
    if (!infoNameText)
        return;
    infoNameText->setText(name);
    setObservedActive("ok", true);
}

void eUILoadGame::setInfoDifficulty(float difficulty)
{
    if (!difficultyText)
        return;
    // The script passes the difficulty as a float that must equal 0, 1 or 2 exactly. Any other
    // value leaves the previous text standing.
    if (difficulty == 0.0f)
        difficultyText->setText(amateurText);
    else if (difficulty == 1.0f)
        difficultyText->setText(professionalText);
    else if (difficulty == 2.0f)
        difficultyText->setText(expertText);
}

void eUILoadGame::setInfoMedals(float gold, float silver, float bronze)
{
    const float counts[3] = {gold, silver, bronze};
    for (int m = 0; m < 3; ++m)
        if (medalTexts[m])
        {
            // The longest 32-bit int, "-2147483648", needs 12 bytes with its terminator, so 16 are
            // enough.
            char text[16];
            std::snprintf(text, sizeof text, "%d", int(eFloatToInt(counts[m])));
            medalTexts[m]->setText(eStringW(text));
        }
}

void eUILoadGame::setInfoVisible(bool visible)
{
    if (infoArea)
        infoArea->setBlend(visible ? 1.0f : 0.0f);
}

void eUILoadGame::setBackEnabled(bool enabled)
{
    if (!backButton)
        return;
    // Activity and visibility change together, so a hidden button does not react and a visible one
    // does.
    setObservedActive("back", enabled);
    backButton->setBlend(enabled ? 1.0f : 0.0f);
}

// --- Actions ------------------------------------------------------------------------------------

void eUILoadGame::send(const char* event)
{
    if (actor)
        sendv(actor, event);
}

// The slot must be within range, as slotAfter ensures for the callers. The old marker goes out
// before the new one is lit, so selecting the same slot twice still ends with its marker on.
void eUILoadGame::select(int slot)
{
    if (selectedSlot >= 0)
        markers[selectedSlot]->setBlend(0.0f);
    selectedSlot = slot;
    markers[slot]->setBlend(1.0f);
}

void eUILoadGame::processAction(const eString& name)
{
    logStream() << "processAction(" << name.c_str() << ")" << std::endl;
    if (!infoArea)
        return;
    const bool pad = theGlobalSettings.getControlType() == 1;
    // Filled inside the conditions below: slotAfter gives -1 for a name with another prefix, and
    // the chain moves on to the next test.
    int slot;
    if (name == "shown")
    {
        if (!pad)
            return;
        // A pad needs a starting slot. Load mode looks for the first occupied one and new-game
        // mode for the first free one: with slots 0 and 2 occupied, that is 0 or 1. If none fits,
        // slot 0 is taken.
        int first = -1;
        for (int i = 0; i < NUM_SLOTS && first < 0; ++i)
            if (occupied[i] == isLoadMode)
                first = i;
        const bool none = first < 0;
        if (none)
            first = 0;
        setCurrentTraversed(pressName(first));
        // Runs the selection branch directly, so the marker is lit and the script informed for the
        // starting slot.
        processAction(selectionName(first));
        if (isLoadMode)
        {
            // Links each occupied slot downward to the next occupied one and the last to the back
            // button: with 0, 2 and 5 occupied the way is 0, 2, 5, back. With none occupied the
            // traversal goes straight to back.
            clearTraversionGrid();
            int last = -1;
            for (int i = 0; i < NUM_SLOTS; ++i)
                if (occupied[i])
                {
                    if (last >= 0)
                        setGridDefinition(pressName(last), DIR_DOWN, pressName(i), true);
                    last = i;
                }
            if (last >= 0)
                setGridDefinition(pressName(last), DIR_DOWN, "back", true);
            else
                setCurrentTraversed("back");
        }
    }
    else if ((slot = slotAfter(name, "pressedSlot")) >= 0)
    {
        if (!occupied[slot] && isLoadMode)
            return;
        // Moving with a pad already selects the slot, so pressing it there means confirming. With
        // the pointer a press only selects, and OK confirms.
        if (pad && slot == selectedSlot)
        {
            processAction("ok");
            return;
        }
        // Selecting comes before the event, so getSelectedSlot already gives the new slot when the
        // script handles it.
        select(slot);
        send("slotSelected");
        if (!pad)
            okButton->setBlend(1.0f);
    }
    else if ((slot = slotAfter(name, "selectionChangedTo")) >= 0)
    {
        // The traversal landing on the slot that "shown" selected already
        // tells the script nothing new.
        if (!pad || (slot == selectedSlot && markers[slot]->_blend == 1.0f))
            return;
        // Also reached for the slot that is still selected when "backSelected" has put its marker
        // out: coming back from the button lights it again and informs the script.
        select(slot);
        if (occupied[slot])
            send("slotSelected");
        else
            infoArea->setBlend(0.0f);
    }
    else if (name == "ok")
    {
        playEffect("show", BACKWARD, false);
        // Remembered until the closing run ends, when "closed" uses it to choose between the two
        // final events. restart clears it.
        confirmed = true;
        infoArea->setBlend(0.0f);
    }
    else if (name == "back")
        playEffect("show", BACKWARD, true);
    else if (name == "closed")
        send(confirmed ? "selectionConfirmed" : "back");
    else if (name == "backSelected")
    {
        if (!pad)
            return;
        // Only the marker goes out; selectedSlot keeps its value.
        if (selectedSlot >= 0)
            markers[selectedSlot]->setBlend(0.0f);
        // In load mode the panel describes the slot just left, so it is hidden while the back
        // button is selected.
        if (isLoadMode)
            infoArea->setBlend(0.0f);
    }
}
